// What every plan would have cost on the traffic of one plan's connections:
// this billing period so far, the last full period, and the forecast for the
// end of this one. Each plan's own prices and units apply; the period and
// the connections are those of the plan being compared against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tariff/PlanUsage.h"
#include "tariff/TariffPlan.h"

class CDataCenter;

// The traffic being priced, in bytes and seconds, rounding already applied.
struct PlanComparisonUsage {
  PlanUsage soFar;
  PlanUsage lastPeriod;
  bool paceKnown = false;  // the period is old enough for a forecast
  PlanUsage forecast;
};

struct PlanCostRow {
  std::u16string name;
  int moneyUnit = 0;  // FreeMoneyR of the plan
  double soFar = 0;
  double lastPeriod = 0;
  bool forecastKnown = false;
  double forecast = 0;
};

// One plan priced on the usage.
PlanCostRow PricePlanOn(const TariffPlan& plan, const PlanComparisonUsage& usage);

// Every plan of the store, in store order, priced on the usage of plan
// `index` seen at `now`. False (rows empty) when no plan has the index.
bool ComparePlans(CDataCenter& model, int index, std::int64_t now, std::vector<PlanCostRow>& rows);
