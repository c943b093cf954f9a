/*
 * Tests EvaluatePlanFigures, which turns the totals of a plan's connections into a PlanUsage
 * expressed in the plan's own units, together with a cost. Each test fills a fixed array of
 * connection slots and marks the ones in use as known. It then runs the evaluation through
 * Evaluate and reads the result back with UsedData, UsedTime, the raw received, sent and online
 * figures, and cost. The tables cover several cases: overage charged by data or by time, a step of
 * zero, an overage kind the plan does not use, per-connection rounding, live sessions, and slots
 * that were never seen.
 */
#include "tariff/PlanUsage.h"

#include <gtest/gtest.h>

#include <vector>

#include "tariff/UnitCode.h"

namespace {

using Slots = PlanConnectionFigures[kPlanConnectionSlots];

// Builds a totals record holding only the counters these tests read; online defaults to 0 for the
// data-only cases.
HistoryRecord Totals(std::uint32_t received, std::uint32_t sent, std::uint32_t online = 0) {
  HistoryRecord r;
  r.start = 1;
  r.received = received;
  r.sent = sent;
  r.online = online;
  return r;
}

// 20 MB included for 20 元; each further KB costs 1 分.
TariffPlan FlowPlan() {
  TariffPlan p;
  p.FreeFlow = 20;
  p.FreeFlowR = kUnitMB;
  p.FreeMoney = 20;
  p.FreeMoneyR = kUnitYuan;
  p.OverBy = kOverByFlow;
  p.OverFlow = 1;
  p.OverFlowR = kUnitKB;
  p.OverFlowCost = 1;
  p.OverFlowCostR = kUnitFen;
  p.CountDay = 1;
  return p;
}

// 10 hours included for 20 元; each further minute costs 10 分.
TariffPlan TimePlan() {
  TariffPlan p;
  p.FreeOnline = 10;
  p.FreeOnlineR = kUnitHour;
  p.FreeMoney = 20;
  p.FreeMoneyR = kUnitYuan;
  p.OverBy = kOverByOnline;
  p.OverOnline = 1;
  p.OverOnlineR = kUnitMinute;
  p.OverOnlineCost = 10;
  p.OverOnlineCostR = kUnitFen;
  p.CountDay = 1;
  return p;
}

// Sets referenceTime to 1000 before the call; FiguresInThePlansUnits checks that it is still 1000
// afterwards, so the evaluation keeps the time its caller set. The default rounding is
// value-initialised.
PlanUsage Evaluate(const TariffPlan& plan, const Slots& slots, PlanRounding rounding = {}) {
  PlanUsage u;
  u.referenceTime = 1000;
  EvaluatePlanFigures(plan, rounding, slots, u);
  return u;
}

TEST(PlanEvaluation, CostOfTheExamplePlans) {
  // Worked numbers for the first row: 20 MB received plus 1 MB sent is 21 MB, which is 1 MB (1024
  // KB) over the 20 MB allowance. At 1 分 per KB that is 1024 分, or 10.24 元, which added to the 20
  // 元 fee gives 30.24. The time row works the same way: 11 h is 60 minutes over, at 10 分 each that
  // is 600 分 (6 元), for a total of 26.
  constexpr std::uint32_t MB = 1048576;
  TariffPlan noStep = FlowPlan();
  noStep.OverFlow = 0;
  TariffPlan noOverage = FlowPlan();
  // 3 is neither overage kind used in this table, so the row expects the fee alone.
  noOverage.OverBy = 3;
  TariffPlan bytesPlan = FlowPlan();  // no allowance: figures stay in bytes
  bytesPlan.FreeFlow = 0;
  // With a zero allowance in KB, used stays in bytes: 2048 bytes price as 2 KB at 1 分 each, giving
  // 20.02.
  bytesPlan.FreeFlowR = kUnitKB;

  const struct {
    const char* what;
    TariffPlan plan;
    HistoryRecord totals;
    double used;  // in the plan's data or time unit
    double cost;
  } table[] = {
      {"1 MB over at 1 分 per KB", FlowPlan(), Totals(20 * MB, MB), 21, 30.24},
      {"exactly the allowance", FlowPlan(), Totals(19 * MB, MB), 20, 20},
      {"under the allowance", FlowPlan(), Totals(MB, 0), 1, 20},
      {"a step of 0 charges nothing", noStep, Totals(21 * MB, 0), 21, 20},
      {"no overage kind", noOverage, Totals(21 * MB, 0), 21, 20},
      {"priced from bytes", bytesPlan, Totals(2048, 0), 2048, 20.02},
      {"one hour over at 10 分 a minute", TimePlan(), Totals(0, 0, 11 * 3600), 11, 26},
      {"time at the allowance", TimePlan(), Totals(0, 0, 10 * 3600), 10, 20},
  };
  for (const auto& c : table) {
    Slots slots;
    slots[0].known = true;
    slots[0].period = c.totals;
    const PlanUsage u = Evaluate(c.plan, slots);
    // A time plan's usage is compared in its time unit (hours here) and every other plan's in its
    // data unit.
    const double used = c.plan.OverBy == kOverByOnline ? UsedTime(u) : UsedData(u);
    EXPECT_NEAR(used, c.used, 1e-9) << c.what;
    EXPECT_NEAR(u.cost, c.cost, 1e-9) << c.what;
  }
}

// Rounding is applied to each connection's total before the totals are summed. Two connections of
// 1500 bytes each bill 2048 + 2048 = 4096, whereas rounding their 3000-byte sum would give 3072.
// Time rounds up to whole minutes the same way: 61 s gives 120, and 30 s + 30 s gives 60 + 60.
TEST(PlanEvaluation, RoundingAppliesToEachConnectionsTotal) {
  TariffPlan plan;  // no allowances: bytes and seconds
  plan.CountDay = 1;
  // The fields in order: flow rounding on, a flow unit of 1024 bytes, time rounding on. The last
  // row shows that a unit of 0 turns off only the flow rounding; time is still rounded.
  const PlanRounding on{true, 1024, true};
  const struct {
    const char* what;
    std::vector<HistoryRecord> totals;
    PlanRounding rounding;
    double data, time;
  } table[] = {
      {"1500 bytes bill two units", {Totals(1500, 0, 61)}, on, 2048, 120},
      {"a multiple stays", {Totals(1024, 1024, 120)}, on, 2048, 120},
      {"two connections of 1500 bill four units", {Totals(1000, 500, 30), Totals(750, 750, 30)}, on, 4096, 120},
      {"rounding off", {Totals(1000, 500, 61)}, PlanRounding{false, 1024, false}, 1500, 61},
      {"a unit of 0 skips flow rounding", {Totals(1000, 500, 61)}, PlanRounding{true, 0, true}, 1500, 120},
  };
  for (const auto& c : table) {
    Slots slots;
    for (std::size_t i = 0; i < c.totals.size(); ++i) {
      slots[i].known = true;
      slots[i].period = c.totals[i];
    }
    const PlanUsage u = Evaluate(plan, slots, c.rounding);
    EXPECT_DOUBLE_EQ(UsedData(u), c.data) << c.what;
    EXPECT_DOUBLE_EQ(UsedTime(u), c.time) << c.what;
  }
}

// The live session is added after rounding. The period's 1500 bytes bill 2048, and the current 100
// + 10 bytes are added as they are, giving 2158; time is 61 s rounded to 120, plus 5. received and
// sent stay raw sums: 1500 + 100 and 0 + 10.
TEST(PlanEvaluation, LiveSessionsAddUnroundedAndUnknownConnectionsNothing) {
  TariffPlan plan;
  Slots slots;
  slots[0].known = true;
  slots[0].period = Totals(1500, 0, 61);
  slots[0].active = true;
  slots[0].current = Totals(100, 10, 5);
  // Slot 1 is active and holds large figures, yet none of them reach the expected sums, because
  // only known slots are read.
  slots[1].known = false;  // never seen: whatever it holds is ignored
  slots[1].period = Totals(5000, 5000, 500);
  slots[1].active = true;
  slots[1].current = Totals(7, 7, 7);
  const PlanUsage u = Evaluate(plan, slots, PlanRounding{true, 1024, true});
  EXPECT_DOUBLE_EQ(u.received, 1600);
  EXPECT_DOUBLE_EQ(u.sent, 10);
  EXPECT_DOUBLE_EQ(UsedData(u), 2048 + 110);
  EXPECT_DOUBLE_EQ(UsedTime(u), 120 + 5);
}

// Only slot 3 is filled, showing that any slot counts, not just the first. 1048576 bytes read as
// 1.0 MB and 524288 as 0.5 MB; because FreeOnlineR is set to hours, 5400 s reads as 1.5.
TEST(PlanEvaluation, FiguresInThePlansUnits) {
  TariffPlan plan = FlowPlan();
  plan.FreeOnline = 1;
  plan.FreeOnlineR = kUnitHour;
  Slots slots;
  slots[3].known = true;
  slots[3].period = Totals(1048576, 524288, 5400);
  const PlanUsage u = Evaluate(plan, slots);
  EXPECT_DOUBLE_EQ(u.received, 1.0);
  EXPECT_DOUBLE_EQ(u.sent, 0.5);
  EXPECT_NEAR(u.online, 1.5, 1e-12);
  EXPECT_EQ(u.referenceTime, 1000);
}

}  // namespace
