/*
 * Prices a plan's billing period from the session sums the report has gathered. BillPlan copies
 * each connection's closed and open totals into the fixed slots of the program's plan evaluation.
 * It runs EvaluatePlanFigures with an empty plan and the given rounding to get rounded bytes and
 * seconds, and then prices those with PlanCost. The conversion helpers turn plan amounts into
 * bytes, seconds or the smallest money unit; when ConvertUnit refuses a unit pair, the value comes
 * back unconverted.
 */
#include "history/cli/ReportPlanBill.h"

#include <cmath>

#include "tariff/UnitCode.h"

namespace {

double Converted(int from, double value, int to) {
  double out = 0;
  return ConvertUnit(from, value, to, out) ? out : value;
}

HistoryRecord RecordOf(const ReportBucket& b) {
  HistoryRecord r;
  r.received = b.received;
  r.sent = b.sent;
  r.flowAdjust = b.flowAdjust;
  r.online = b.online;
  r.timeAdjust = b.timeAdjust;
  return r;
}

}  // namespace

std::int64_t AmountIn(int unit, std::int64_t amount, int baseUnit) {
  return std::llround(Converted(unit, static_cast<double>(amount), baseUnit));
}

// A zero FreeFlow means no allowance, so its unit is never consulted.
std::int64_t AllowanceBytes(const TariffPlan& plan) {
  return plan.FreeFlow ? AmountIn(plan.FreeFlowR, plan.FreeFlow, kUnitB) : 0;
}

std::int64_t AllowanceSeconds(const TariffPlan& plan) {
  return plan.FreeOnline ? AmountIn(plan.FreeOnlineR, plan.FreeOnline, kUnitSecond) : 0;
}

std::int64_t MoneyInLi(double amount, int unit) { return std::llround(Converted(unit, amount, kUnitLi)); }

double PlanCost(const TariffPlan& plan, std::int64_t billedBytes, std::int64_t billedSeconds) {
  PlanUsage usage;
  // All billed bytes go in as received, so PriceRawUsage sees only the net total.
  usage.received = static_cast<double>(billedBytes);
  usage.online = static_cast<double>(billedSeconds);
  PriceRawUsage(plan, usage);
  return usage.cost;
}

// The program's evaluation does the summing and rounding: a plan without an
// allowance reports bytes and seconds, which the plan then prices.
PlanBill BillPlan(const TariffPlan& plan, const PlanRounding& rounding,
                  const std::vector<PlanConnectionUsage>& connections) {
  PlanConnectionFigures slots[kPlanConnectionSlots];
  // Connections past kPlanConnectionSlots are dropped, and the slots after the last connection
  // stay as constructed.
  for (std::size_t i = 0; i < connections.size() && i < kPlanConnectionSlots; ++i) {
    slots[i].known = true;
    slots[i].period = RecordOf(connections[i].closed);
    slots[i].active = true;
    slots[i].current = RecordOf(connections[i].open);
  }
  PlanUsage raw;
  EvaluatePlanFigures(TariffPlan{}, rounding, slots, raw);
  PlanBill bill;
  bill.received = static_cast<std::uint64_t>(std::llround(raw.received));
  bill.sent = static_cast<std::uint64_t>(std::llround(raw.sent));
  bill.flowAdjust = std::llround(raw.flowAdjust);
  bill.online = static_cast<std::uint64_t>(std::llround(raw.online));
  bill.timeAdjust = std::llround(raw.timeAdjust);
  // Cost is priced on the billed figures: received plus sent minus flowAdjust, and online minus
  // timeAdjust.
  bill.cost = PlanCost(plan, bill.BilledBytes(), bill.BilledSeconds());
  return bill;
}
