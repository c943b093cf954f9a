/*
 * Projects a plan's usage to the end of its billing period and spreads what is left of the
 * allowance over the days that remain.
 */
#include "tariff/PlanForecast.h"

#include <algorithm>

#include "history/BillingPeriod.h"

namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;

void Scale(PlanUsage& u, double factor) {
  u.received *= factor;
  u.sent *= factor;
  u.flowAdjust *= factor;
  u.online *= factor;
  u.timeAdjust *= factor;
}

}  // namespace

bool ForecastPlan(const TariffPlan& plan, const PlanUsage& now, PlanForecast& out) {
  out = PlanForecast{};
  const std::int64_t t = now.referenceTime;
  if (!BillingPeriodOf(t, plan.CountDay, out.periodStart, out.periodEnd)) return false;

  const std::int64_t elapsed = t - out.periodStart;
  const std::int64_t length = out.periodEnd - out.periodStart;
  out.atEnd = now;
  // Each figure is scaled by the period's length over the time elapsed: 10 days into a 30-day
  // period multiplies every figure by 3, and the result is then priced again.
  out.paceKnown = elapsed >= kForecastMinElapsed && length > 0;
  if (out.paceKnown) {
    Scale(out.atEnd, static_cast<double>(length) / static_cast<double>(elapsed));
    PricePlanUsage(plan, out.atEnd);
  }

  // Today counts as a day left: what is left is spread over it and the rest.
  out.daysLeft = std::max<std::int64_t>(1, (out.periodEnd - t + kDay - 1) / kDay);
  // A volume allowance takes precedence over a time allowance; usage already beyond the allowance
  // gives 0 per day.
  if (plan.FreeFlow > 0) {
    out.dailyKnown = true;
    out.dailyData = std::max(0.0, plan.FreeFlow - UsedData(now)) / static_cast<double>(out.daysLeft);
  } else if (plan.FreeOnline > 0) {
    out.dailyKnown = true;
    out.dailyTime = std::max(0.0, plan.FreeOnline - UsedTime(now)) / static_cast<double>(out.daysLeft);
  }
  return true;
}
