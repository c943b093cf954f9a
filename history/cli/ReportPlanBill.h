// A plan's figures for one billing period in bytes, seconds and 64-bit sums,
// made by the program's own plan evaluation (rounding per connection's
// closed-session total, open sessions as they stand, a proportional
// overage charge) on the sessions the report read.
#pragma once

#include <cstdint>
#include <vector>

#include "history/ReportBuckets.h"
#include "tariff/PlanUsage.h"
#include "tariff/TariffPlan.h"

// One connection's part of the period.
struct PlanConnectionUsage {
  ReportBucket closed;  // committed sessions
  ReportBucket open;    // the running session, if any
};

struct PlanBill {
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  std::int64_t flowAdjust = 0;  // after rounding, may be below zero
  std::uint64_t online = 0;
  std::int64_t timeAdjust = 0;
  double cost = 0;  // in the plan's money unit

  std::int64_t BilledBytes() const { return static_cast<std::int64_t>(received + sent) - flowAdjust; }
  std::int64_t BilledSeconds() const { return static_cast<std::int64_t>(online) - timeAdjust; }
};

PlanBill BillPlan(const TariffPlan& plan, const PlanRounding& rounding,
                  const std::vector<PlanConnectionUsage>& connections);

// Monthly fee plus overage for the billed figures, in the plan's money unit.
double PlanCost(const TariffPlan& plan, std::int64_t billedBytes, std::int64_t billedSeconds);

// The included volume and time in bytes and seconds; 0 when the plan has none.
std::int64_t AllowanceBytes(const TariffPlan& plan);
std::int64_t AllowanceSeconds(const TariffPlan& plan);
// An amount of a plan unit in bytes or seconds (unit codes of the plan).
std::int64_t AmountIn(int unit, std::int64_t amount, int baseUnit);
// Money in 厘, the smallest money unit, rounded to the nearest.
std::int64_t MoneyInLi(double amount, int unit);
