#include "tariff/PlanUsage.h"

#include "tariff/UnitCode.h"

namespace {

constexpr std::uint32_t kTimeRoundingUnit = 60;

// Converts in place; a failed conversion keeps the value.
void Convert(int from, double& value, int to) {
  double out = 0;
  if (ConvertUnit(from, value, to, out)) value = out;
}

// How far a billed total falls short of the next whole unit (0 when it is
// a multiple).
double ShortOfWholeUnit(std::int64_t billed, std::uint32_t unit) {
  const std::int64_t u = unit;
  const std::int64_t remainder = ((billed % u) + u) % u;
  return remainder ? static_cast<double>(u - remainder) : 0.0;
}

// The proportional charge for `over` (in `overUnit`) at `price` per `step`,
// in the plan's money unit. A step of size 0 has no price: nothing is charged.
double OverageCharge(double over, int overUnit, int baseUnit, std::int32_t price, int priceUnit,
                     std::int32_t step, int stepUnit, int moneyUnit) {
  Convert(overUnit, over, baseUnit);
  double priceLi = price;
  Convert(priceUnit, priceLi, kUnitLi);
  double stepSize = step;
  Convert(stepUnit, stepSize, baseUnit);
  if (stepSize == 0) return 0;
  double charge = over * (priceLi / stepSize);
  Convert(kUnitLi, charge, moneyUnit);
  return charge;
}

}  // namespace

int PlanDataUnit(const TariffPlan& plan) { return plan.FreeFlow ? plan.FreeFlowR : kUnitB; }
int PlanTimeUnit(const TariffPlan& plan) { return plan.FreeOnline ? plan.FreeOnlineR : kUnitSecond; }

void EvaluatePlanFigures(const TariffPlan& plan, const PlanRounding& rounding,
                         const PlanConnectionFigures (&slots)[kPlanConnectionSlots], PlanUsage& usage) {
  usage.received = usage.sent = usage.flowAdjust = 0;
  usage.online = usage.timeAdjust = usage.cost = 0;

  // Closed sessions, rounded per connection: each connection's period total
  // is billed in whole units, never the sum over connections.
  for (const auto& s : slots) {
    if (!s.known) continue;
    const HistoryRecord& t = s.period;
    usage.received += static_cast<double>(t.received);
    usage.sent += static_cast<double>(t.sent);
    usage.flowAdjust += static_cast<double>(t.flowAdjust);
    usage.online += static_cast<double>(t.online);
    usage.timeAdjust += static_cast<double>(t.timeAdjust);
    if (rounding.flow && rounding.flowUnit) {
      const std::int64_t billed = static_cast<std::int64_t>(t.sent + t.received - t.flowAdjust);
      usage.flowAdjust -= ShortOfWholeUnit(billed, rounding.flowUnit);
    }
    if (rounding.time) {
      const std::int64_t billed = static_cast<std::int64_t>(t.online - t.timeAdjust);
      usage.timeAdjust -= ShortOfWholeUnit(billed, kTimeRoundingUnit);
    }
  }
  // Open sessions count as they stand.
  for (const auto& s : slots) {
    if (!s.known || !s.active) continue;
    usage.received += static_cast<double>(s.current.received);
    usage.sent += static_cast<double>(s.current.sent);
    usage.flowAdjust += static_cast<double>(s.current.flowAdjust);
    usage.online += static_cast<double>(s.current.online);
    usage.timeAdjust += static_cast<double>(s.current.timeAdjust);
  }

  PriceRawUsage(plan, usage);
}

void PriceRawUsage(const TariffPlan& plan, PlanUsage& usage) {
  const int dataUnit = PlanDataUnit(plan);
  const int timeUnit = PlanTimeUnit(plan);
  Convert(kUnitB, usage.received, dataUnit);
  Convert(kUnitB, usage.sent, dataUnit);
  Convert(kUnitB, usage.flowAdjust, dataUnit);
  Convert(kUnitSecond, usage.online, timeUnit);
  Convert(kUnitSecond, usage.timeAdjust, timeUnit);
  PricePlanUsage(plan, usage);
}

void PricePlanUsage(const TariffPlan& plan, PlanUsage& usage) {
  const int dataUnit = PlanDataUnit(plan);
  const int timeUnit = PlanTimeUnit(plan);
  usage.cost = plan.FreeMoney;
  if (plan.OverBy == kOverByFlow) {
    const double over = UsedData(usage) - plan.FreeFlow;
    if (over > 0)
      usage.cost += OverageCharge(over, dataUnit, kUnitB, plan.OverFlowCost, plan.OverFlowCostR,
                                  plan.OverFlow, plan.OverFlowR, plan.FreeMoneyR);
  } else if (plan.OverBy == kOverByOnline) {
    const double over = UsedTime(usage) - plan.FreeOnline;
    if (over > 0)
      usage.cost += OverageCharge(over, timeUnit, kUnitSecond, plan.OverOnlineCost, plan.OverOnlineCostR,
                                  plan.OverOnline, plan.OverOnlineR, plan.FreeMoneyR);
  }
}
