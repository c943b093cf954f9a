/*
 * Decides which warnings are due and appends each one to the caller's vector as an AlarmWarning,
 * which holds a kind, a subject, the start of its occasion and a formatted message. Plan alarms go
 * through AllowanceDue twice, once for the data allowance and once for the time allowance. The day
 * and session alarms compare a running total with a threshold, and they do nothing when that
 * threshold is zero or less.
 */
#include "tariff/AlarmRules.h"

#include "platform/base/Format.h"
#include "tariff/PlanStore.h"

namespace {

constexpr std::int64_t kMegabyte = 1024 * 1024;

// Share and used-up warnings of one allowance, in the order their
// thresholds come. `share` is the alarm in percent, `allowance` and `used`
// in the same unit.
void AllowanceDue(std::int32_t share, double allowance, double used, AlarmKind shareKind, AlarmKind usedUpKind,
                  const TariffPlan& plan, std::int64_t since, const char16_t* what,
                  std::vector<AlarmWarning>& due) {
  if (share <= 0 || allowance <= 0) return;
  const std::u16string name(PlanText(plan.name));
  AlarmWarning shareWarning{shareKind, name, since,
                            plat::Format(u"资费 %s 本期%s已达包月%s的%d%%", name.c_str(), what, what, share)};
  AlarmWarning usedUp{usedUpKind, name, since, plat::Format(u"资费 %s 本期包月%s已用完", name.c_str(), what)};
  // With allowance 500 and share 80 the threshold is 400. Used 450 gives the share warning only,
  // and used 520 gives the share warning then the used-up one. With share 150, used 800 gives the
  // used-up warning then the share warning.
  const bool shareReached = used >= allowance * share / 100.0;
  const bool usedUpReached = used >= allowance;
  // At 100 % the two are one occasion: only the used-up warning is given.
  if (share < 100 && shareReached) due.push_back(shareWarning);
  if (usedUpReached) due.push_back(usedUp);
  if (share > 100 && shareReached) due.push_back(shareWarning);
}

}  // namespace

void PlanAlarmsDue(const TariffPlan& plan, const PlanUsage& usage, std::int64_t periodStart,
                   std::vector<AlarmWarning>& due) {
  AllowanceDue(plan.AlermFlow, plan.FreeFlow, UsedData(usage), AlarmKind::PlanFlow, AlarmKind::PlanFlowUsedUp, plan,
               periodStart, u"流量", due);
  AllowanceDue(plan.AlermOnline, plan.FreeOnline, UsedTime(usage), AlarmKind::PlanOnline,
               AlarmKind::PlanOnlineUsedUp, plan, periodStart, u"时长", due);
}

void DayAlarmDue(std::int64_t todayBytes, std::int32_t thresholdMb, std::int64_t dayStart,
                 std::vector<AlarmWarning>& due) {
  // A 5 MB threshold is reached at 5 × 1,048,576 = 5,242,880 bytes; multiplying by kMegabyte keeps
  // the product in 64 bits.
  if (thresholdMb <= 0 || todayBytes < thresholdMb * kMegabyte) return;
  due.push_back({AlarmKind::DayFlow, u"", dayStart, plat::Format(u"今日流量已超过%dMB", thresholdMb)});
}

void SessionAlarmDue(const std::u16string& connection, std::int64_t sessionStart, std::int64_t sessionSeconds,
                     std::int32_t thresholdMinutes, std::vector<AlarmWarning>& due) {
  if (thresholdMinutes <= 0 || sessionSeconds < std::int64_t{thresholdMinutes} * 60) return;
  due.push_back({AlarmKind::SessionTime, connection, sessionStart,
                 plat::Format(u"连接 %s 本次已在线超过%d分钟，是否忘记断开？", connection.c_str(), thresholdMinutes)});
}
