// Where a plan is heading: the usage and cost at the end of the billing
// period at the pace since its start, and what may still be used per day to
// stay within the allowance.
#pragma once

#include <cstdint>

#include "tariff/PlanUsage.h"
#include "tariff/TariffPlan.h"

// A pace over less than this much of the period means nothing yet (a first
// morning's download would promise a month of it): the forecast is unknown
// until a full day of the period has passed.
constexpr std::int64_t kForecastMinElapsed = 24 * 60 * 60;

struct PlanForecast {
  std::int64_t periodStart = 0;
  std::int64_t periodEnd = 0;
  bool paceKnown = false;  // the period is old enough for a pace
  PlanUsage atEnd;         // figures and cost expected at periodEnd (plan's units)
  bool dailyKnown = false; // the plan has an allowance to spread
  double dailyData = 0;    // in FreeFlowR, for a plan with an included volume
  double dailyTime = 0;    // in FreeOnlineR, for a plan with included time
  std::int64_t daysLeft = 0;  // calendar days from now to the period's end, today included
};

// From a plan's evaluation `now` (PlanUsage in the plan's units, with its
// reference time). False when the plan's settlement day gives no period.
bool ForecastPlan(const TariffPlan& plan, const PlanUsage& now, PlanForecast& out);
