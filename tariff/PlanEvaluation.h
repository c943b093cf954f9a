// Evaluation of a tariff plan against the model: the plan and the rounding
// settings are copied under the model's lock, then each connection's period
// totals and open session are fetched (each query locks for itself).
#pragma once

#include <string_view>

#include "tariff/PlanUsage.h"

class CDataCenter;

// Against the model. 1 and the filled record, 0 (record untouched) when no
// plan has the index or name. By name, letter case is ignored and the last
// match counts; `plan`, when given, receives the copy that was evaluated.
int EvaluatePlan(CDataCenter& model, int index, PlanUsage& usage, TariffPlan* plan = nullptr);
int EvaluatePlanByName(CDataCenter& model, std::u16string_view name, PlanUsage& usage,
                       TariffPlan* plan = nullptr);

// The steps of the evaluation, for callers that price other figures: a copy
// of plan `index` and the rounding settings (false when no plan has the
// index), and the figures of the plan's connections for the billing period
// holding `referenceTime`, with their open sessions when `withOpen`.
bool CopyPlanForEvaluation(CDataCenter& model, int index, TariffPlan& plan, PlanRounding& rounding);
void GatherPlanFigures(CDataCenter& model, const TariffPlan& plan, std::int64_t referenceTime, bool withOpen,
                       PlanConnectionFigures (&slots)[kPlanConnectionSlots]);
