// What bytrove-report prints, worked out from the device's files before any
// of it is written: the subjects with their rows and totals, a plan's period
// figures and forecast, the plans compared, the alarms.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "history/ReportBuckets.h"
#include "history/cli/ReportOptions.h"
#include "history/cli/ReportPlanBill.h"
#include "tariff/TariffPlan.h"

class ReportDevice;

constexpr std::int64_t kReportNoEnd = std::numeric_limits<std::int64_t>::max();

enum ReportSubjectKindCli { kSubjectConnection = 1, kSubjectPlan = 2 };

struct SubjectReport {
  int kind = kSubjectConnection;
  std::u16string name;
  std::vector<std::u16string> slotNames;  // the connection of each slot
  int settlementDay = 1;
  std::int64_t from = 0;  // both included; kReportNoEnd for an open end
  std::int64_t to = kReportNoEnd;
  std::vector<ReportBucket> rows;
  ReportBucket total;
  // The summary view: today and the current billing period.
  ReportBucket today;
  ReportBucket period;
  std::int64_t periodStart = 0;
  std::int64_t periodEnd = 0;  // excluded
};

struct PlanReport {
  TariffPlan plan;
  std::int64_t periodStart = 0;
  std::int64_t periodEnd = 0;  // excluded
  PlanBill bill;
  std::int64_t allowanceBytes = 0;
  std::int64_t allowanceSeconds = 0;
  bool hasForecast = false;  // the period has begun
  std::int64_t forecastBytes = 0;
  std::int64_t forecastSeconds = 0;
  double forecastCost = 0;
};

struct AlarmReport {
  int kind = kSubjectPlan;  // whose alarm: a plan's, or the settings' for a connection
  std::u16string name;
  bool data = true;          // data volume (bytes) or online time (seconds)
  std::string source;        // "allowance", "plan-alarm", "settings-alarm"
  std::int64_t used = 0;
  std::int64_t limit = 0;
  bool crossed = false;
};

struct ReportResult {
  ReportView view = ReportView::kSummary;
  std::int64_t now = 0;
  std::vector<SubjectReport> subjects;
  std::vector<PlanReport> plans;  // the plan view's one; every plan for --compare
  bool alert = false;
  std::vector<AlarmReport> alarms;

  bool AnyAlarmCrossed() const;
};

// False with a one-line reason (no such connection or plan, a damaged file).
bool BuildReport(const ReportDevice& device, const ReportOptions& options, std::int64_t now, ReportResult& result,
                 std::string& error);
