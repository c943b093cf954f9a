// The figures of a tariff plan over one billing period, and the evaluation
// that makes them from the period totals of the plan's connections.
#pragma once

#include <cstdint>

#include "history/HistoryRecord.h"
#include "tariff/TariffPlan.h"

// The result of one evaluation; the caller sets referenceTime.
struct PlanUsage {
  std::int64_t referenceTime = 0;
  double received = 0;    // plan's data unit: FreeFlowR, bytes when FreeFlow is 0
  double sent = 0;
  double flowAdjust = 0;  // billed data = sent + received - flowAdjust
  double online = 0;      // plan's time unit: FreeOnlineR, seconds when FreeOnline is 0
  double timeAdjust = 0;  // billed time = online - timeAdjust
  double cost = 0;        // in FreeMoneyR
};

// The rounding settings evaluation reads; time always rounds to 60 s.
struct PlanRounding {
  bool flow = false;
  std::uint32_t flowUnit = 0;  // bytes; 0 skips flow rounding
  bool time = false;
};

// What the statistics table says about one of the plan's connection slots.
struct PlanConnectionFigures {
  bool known = false;   // the table tracks the connection
  HistoryRecord period;  // closed sessions of the billing period
  bool active = false;  // a session is open now
  HistoryRecord current;  // what of the open session the period total does not hold yet
};

// The evaluation itself, on figures already gathered, one per slot.
void EvaluatePlanFigures(const TariffPlan& plan, const PlanRounding& rounding,
                         const PlanConnectionFigures (&slots)[kPlanConnectionSlots], PlanUsage& usage);

// The last steps of the evaluation, for figures gathered elsewhere (another
// plan's connections, a forecast): PriceRawUsage takes bytes and seconds,
// converts them to the plan's units and prices them; PricePlanUsage takes
// figures already in the plan's units and sets only the cost.
void PriceRawUsage(const TariffPlan& plan, PlanUsage& usage);
void PricePlanUsage(const TariffPlan& plan, PlanUsage& usage);

// The plan's units for its reported figures.
int PlanDataUnit(const TariffPlan& plan);  // FreeFlowR, or B when FreeFlow is 0
int PlanTimeUnit(const TariffPlan& plan);  // FreeOnlineR, or seconds when FreeOnline is 0

inline double UsedData(const PlanUsage& u) { return u.sent + u.received - u.flowAdjust; }
inline double UsedTime(const PlanUsage& u) { return u.online - u.timeAdjust; }
