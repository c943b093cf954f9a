#include "tariff/PlanCompare.h"

#include "history/BillingPeriod.h"
#include "monitor/CDataCenter.h"
#include "tariff/PlanEvaluation.h"
#include "tariff/PlanForecast.h"
#include "tariff/PlanStore.h"

namespace {

double CostOf(const TariffPlan& plan, PlanUsage usage) {
  PriceRawUsage(plan, usage);
  return usage.cost;
}

// A plan with no allowance reports bytes and seconds: summing through it
// gives the raw usage that every plan then prices in its own units.
PlanUsage RawUsage(const PlanRounding& rounding, const PlanConnectionFigures (&slots)[kPlanConnectionSlots]) {
  PlanUsage raw;
  EvaluatePlanFigures(TariffPlan{}, rounding, slots, raw);
  raw.cost = 0;
  return raw;
}

}  // namespace

PlanCostRow PricePlanOn(const TariffPlan& plan, const PlanComparisonUsage& usage) {
  PlanCostRow row;
  row.name = std::u16string(PlanText(plan.name));
  row.moneyUnit = plan.FreeMoneyR;
  row.soFar = CostOf(plan, usage.soFar);
  row.lastPeriod = CostOf(plan, usage.lastPeriod);
  row.forecastKnown = usage.paceKnown;
  if (usage.paceKnown) row.forecast = CostOf(plan, usage.forecast);
  return row;
}

bool ComparePlans(CDataCenter& model, int index, std::int64_t now, std::vector<PlanCostRow>& rows) {
  rows.clear();
  TariffPlan shown;
  PlanRounding rounding;
  if (!CopyPlanForEvaluation(model, index, shown, rounding)) return false;

  PlanComparisonUsage usage;
  PlanConnectionFigures current[kPlanConnectionSlots];
  GatherPlanFigures(model, shown, now, true, current);
  usage.soFar = RawUsage(rounding, current);
  usage.soFar.referenceTime = now;

  std::int64_t start = 0, end = 0;
  if (BillingPeriodOf(now, shown.CountDay, start, end)) {
    PlanConnectionFigures last[kPlanConnectionSlots];
    GatherPlanFigures(model, shown, start - 1, false, last);
    usage.lastPeriod = RawUsage(rounding, last);
    // The forecast is the pace of the shown plan's period, priced by each plan.
    TariffPlan pace;  // no allowance: the forecast stays in bytes and seconds
    pace.CountDay = shown.CountDay;
    PlanForecast forecast;
    if (ForecastPlan(pace, usage.soFar, forecast)) {
      usage.paceKnown = forecast.paceKnown;
      usage.forecast = forecast.atEnd;
    }
  }

  model.Lock();
  const PlanStore* store = model.Plans();
  std::vector<TariffPlan> plans;
  for (int i = 0; store && i < store->Count(); ++i) plans.push_back(store->GetByIndex(i));
  model.Unlock();
  for (const TariffPlan& plan : plans) rows.push_back(PricePlanOn(plan, usage));
  return true;
}
