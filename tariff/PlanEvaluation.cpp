/*
 * Evaluates a stored plan against the model's traffic in three steps. It copies the plan and the
 * rounding settings under one lock, gathers each named connection's period totals and open
 * session, then prices the figures with EvaluatePlanFigures. EvaluatePlan and EvaluatePlanByName
 * differ only in how the plan is found. CopyPlanForEvaluation and GatherPlanFigures give the first
 * two steps to callers that price other figures, such as the plan comparison.
 */
#include "tariff/PlanEvaluation.h"

#include <string>

#include "monitor/CDataCenter.h"
#include "tariff/PlanStore.h"

namespace {

// Copies the plan (by index, or by name when index is -1) and the rounding
// settings under the model's lock.
bool CopyPlanAndRounding(CDataCenter& model, int index, std::u16string_view name, TariffPlan& plan,
                         PlanRounding& rounding) {
  model.Lock();
  PlanStore* store = model.Plans();
  // An index of -1 means a lookup by name, where the last case-insensitive match wins. A missing
  // name keeps -1, so found is false.
  if (store && index < 0) index = store->FindLastNoCase(name);
  const bool found = store && index >= 0 && index < store->Count();
  if (found) {
    plan = store->GetByIndex(index);
    rounding.flow = model.FlowIntelVisible() != 0;
    // A rounding unit of 0 or below is stored as 0.
    rounding.flowUnit = model.FlowIntel() > 0 ? static_cast<std::uint32_t>(model.FlowIntel()) : 0;
    rounding.time = model.OnlineIntelVisible() != 0;
  }
  model.Unlock();
  return found;
}

}  // namespace

// Each query of the table takes the lock itself, so figures of different
// connections may come from slightly different moments.
void GatherPlanFigures(CDataCenter& model, const TariffPlan& plan, std::int64_t referenceTime, bool withOpen,
                       PlanConnectionFigures (&slots)[kPlanConnectionSlots]) {
  for (int i = 0; i < kPlanConnectionSlots; ++i) {
    const std::u16string name(PlanText(plan.Connection[i]));
    // Slots with empty names keep what the caller passed in; unknown connections only get known
    // set to false.
    if (name.empty()) continue;
    PlanConnectionFigures& s = slots[i];
    s.known = model.HasConnection(name.c_str()) != 0;
    if (!s.known) continue;
    // The reference time goes in through the period's start field, together with the plan's
    // settlement day.
    s.period.start = referenceTime;
    model.GetMonthTotals(name.c_str(), &s.period, plan.CountDay);
    s.active = withOpen && model.IsSessionActive(name.c_str()) != 0;
    if (s.active) model.GetOpenPart(name.c_str(), &s.current);
  }
}

bool CopyPlanForEvaluation(CDataCenter& model, int index, TariffPlan& plan, PlanRounding& rounding) {
  // The index is checked first, because -1 would make the copy search by an empty name instead.
  return index >= 0 && CopyPlanAndRounding(model, index, {}, plan, rounding);
}

namespace {

int Evaluate(CDataCenter& model, int index, std::u16string_view name, PlanUsage& usage, TariffPlan* out) {
  TariffPlan plan;
  PlanRounding rounding;
  if (!CopyPlanAndRounding(model, index, name, plan, rounding)) return 0;
  PlanConnectionFigures slots[kPlanConnectionSlots];
  GatherPlanFigures(model, plan, usage.referenceTime, true, slots);
  EvaluatePlanFigures(plan, rounding, slots, usage);
  if (out) *out = plan;
  return 1;
}

}  // namespace

int EvaluatePlan(CDataCenter& model, int index, PlanUsage& usage, TariffPlan* plan) {
  if (index < 0) return 0;
  return Evaluate(model, index, {}, usage, plan);
}

int EvaluatePlanByName(CDataCenter& model, std::u16string_view name, PlanUsage& usage, TariffPlan* plan) {
  return Evaluate(model, -1, name, usage, plan);
}
