// When the user is warned. A plan's alarms are shares of its allowance in
// percent (0 = off): `AlermFlow` of the included volume, `AlermOnline` of the
// included time; a plan without that allowance has no such alarm (the editor
// refuses one). An alarm that is on also warns once more when the allowance
// is used up. The settings add a daily data alarm (MB moved today over every
// connection) and a session-time alarm (minutes online in one session).
// Each warning is given once per billing period, day or session: its `since`
// (the period's, day's or session's start) tells the occasions apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tariff/PlanUsage.h"
#include "tariff/TariffPlan.h"

enum class AlarmKind : std::int32_t {
  PlanFlow = 1,        // a plan's data share reached
  PlanFlowUsedUp = 2,  // a plan's included volume used up
  PlanOnline = 3,
  PlanOnlineUsedUp = 4,
  DayFlow = 5,      // today's data over every connection
  SessionTime = 6,  // one session's time online
};

// The kinds that warn of the same allowance (a share and its used-up
// warning) belong to one family.
inline AlarmKind AlarmFamily(AlarmKind kind) {
  switch (kind) {
    case AlarmKind::PlanFlowUsedUp: return AlarmKind::PlanFlow;
    case AlarmKind::PlanOnlineUsedUp: return AlarmKind::PlanOnline;
    default: return kind;
  }
}

struct AlarmWarning {
  AlarmKind kind = AlarmKind::PlanFlow;
  std::u16string subject;  // the plan's or connection's name; empty for the day alarm
  std::int64_t since = 0;  // start of the period, day or session warned about
  std::u16string text;     // what the user reads
};

// The plan's warnings due for `usage` (plan's units) in the period starting
// at periodStart, for each allowance in the order their thresholds come, so
// the last one of a subject is the worst news.
void PlanAlarmsDue(const TariffPlan& plan, const PlanUsage& usage, std::int64_t periodStart,
                   std::vector<AlarmWarning>& due);

// The settings' alarms: `todayBytes` moved today (since dayStart) over every
// connection against thresholdMb; a session of `connection` started at
// sessionStart and online `sessionSeconds` against thresholdMinutes.
void DayAlarmDue(std::int64_t todayBytes, std::int32_t thresholdMb, std::int64_t dayStart,
                 std::vector<AlarmWarning>& due);
void SessionAlarmDue(const std::u16string& connection, std::int64_t sessionStart, std::int64_t sessionSeconds,
                     std::int32_t thresholdMinutes, std::vector<AlarmWarning>& due);

// The largest share a plan alarm may hold (an alarm past the allowance warns
// of overage).
constexpr std::int32_t kMaxPlanAlarmPercent = 1000;
