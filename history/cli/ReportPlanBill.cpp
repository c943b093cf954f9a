#include "history/cli/ReportPlanBill.h"

#include <cmath>

#include "tariff/UnitCode.h"

namespace {

constexpr std::int64_t kTimeRoundingUnit = 60;

std::int64_t ShortOfWholeUnit(std::int64_t billed, std::int64_t unit) {
  const std::int64_t remainder = ((billed % unit) + unit) % unit;
  return remainder ? unit - remainder : 0;
}

double Converted(int from, double value, int to) {
  double out = 0;
  return ConvertUnit(from, value, to, out) ? out : value;
}

// The charge for `over` base units at `price` per `step`, as the plan
// evaluation prices it: through 厘, with no charge for a step of size 0.
double Overage(double over, std::int32_t price, int priceUnit, std::int32_t step, int stepUnit, int baseUnit,
               int moneyUnit) {
  const double priceLi = Converted(priceUnit, price, kUnitLi);
  const double stepSize = Converted(stepUnit, step, baseUnit);
  if (stepSize == 0) return 0;
  return Converted(kUnitLi, over * (priceLi / stepSize), moneyUnit);
}

}  // namespace

std::int64_t AmountIn(int unit, std::int64_t amount, int baseUnit) {
  return std::llround(Converted(unit, static_cast<double>(amount), baseUnit));
}

std::int64_t AllowanceBytes(const TariffPlan& plan) {
  return plan.FreeFlow ? AmountIn(plan.FreeFlowR, plan.FreeFlow, kUnitB) : 0;
}

std::int64_t AllowanceSeconds(const TariffPlan& plan) {
  return plan.FreeOnline ? AmountIn(plan.FreeOnlineR, plan.FreeOnline, kUnitSecond) : 0;
}

std::int64_t MoneyInLi(double amount, int unit) { return std::llround(Converted(unit, amount, kUnitLi)); }

double PlanCost(const TariffPlan& plan, std::int64_t billedBytes, std::int64_t billedSeconds) {
  double cost = plan.FreeMoney;
  if (plan.OverBy == kOverByFlow) {
    const double over = static_cast<double>(billedBytes - AllowanceBytes(plan));
    if (over > 0)
      cost += Overage(over, plan.OverFlowCost, plan.OverFlowCostR, plan.OverFlow, plan.OverFlowR, kUnitB,
                      plan.FreeMoneyR);
  } else if (plan.OverBy == kOverByOnline) {
    const double over = static_cast<double>(billedSeconds - AllowanceSeconds(plan));
    if (over > 0)
      cost += Overage(over, plan.OverOnlineCost, plan.OverOnlineCostR, plan.OverOnline, plan.OverOnlineR,
                      kUnitSecond, plan.FreeMoneyR);
  }
  return cost;
}

PlanBill BillPlan(const TariffPlan& plan, const PlanRounding& rounding,
                  const std::vector<PlanConnectionUsage>& connections) {
  PlanBill bill;
  for (const PlanConnectionUsage& c : connections) {
    const ReportBucket& t = c.closed;
    bill.received += t.received + c.open.received;
    bill.sent += t.sent + c.open.sent;
    bill.flowAdjust += static_cast<std::int64_t>(t.flowAdjust + c.open.flowAdjust);
    bill.online += t.online + c.open.online;
    bill.timeAdjust += static_cast<std::int64_t>(t.timeAdjust + c.open.timeAdjust);
    // Each connection's closed sessions are billed in whole units.
    if (rounding.flow && rounding.flowUnit) {
      const std::int64_t billed = static_cast<std::int64_t>(t.received + t.sent - t.flowAdjust);
      bill.flowAdjust -= ShortOfWholeUnit(billed, rounding.flowUnit);
    }
    if (rounding.time) {
      const std::int64_t billed = static_cast<std::int64_t>(t.online - t.timeAdjust);
      bill.timeAdjust -= ShortOfWholeUnit(billed, kTimeRoundingUnit);
    }
  }
  bill.cost = PlanCost(plan, bill.BilledBytes(), bill.BilledSeconds());
  return bill;
}
