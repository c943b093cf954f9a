/*
 * Gathers due warnings from the plans and the settings, lets the alarm log drop those already
 * given, and thins out the rest. PlansDue and then SettingsDue append into one vector, so plan
 * warnings come before settings warnings. TakeFresh records every new warning before the
 * superseding pass drops any of them. The model is locked only while plan or setting fields are
 * copied out.
 */
#include "tariff/CAlarmWatch.h"

#include <string>

#include "history/BillingPeriod.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Time.h"
#include "tariff/PlanEvaluation.h"
#include "tariff/PlanStore.h"

namespace {

// Bytes moved in a record are received plus sent, less its flow adjustment. Each term is widened
// to signed 64 bits first, so an adjustment larger than the sum gives a negative amount.
std::int64_t Traffic(const HistoryRecord& r) {
  return static_cast<std::int64_t>(r.received + r.sent) - static_cast<std::int64_t>(r.flowAdjust);
}

}  // namespace

CAlarmWatch::CAlarmWatch(CDataCenter& model) : model_(model), log_(model.ProgramDir()) {}

void CAlarmWatch::PlansDue(std::int64_t now, std::vector<AlarmWarning>& due) {
  model_.Lock();
  const PlanStore* store = model_.Plans();
  const int count = store ? store->Count() : 0;
  std::vector<bool> watched(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const TariffPlan plan = store->GetByIndex(i);
    // This is the same test AllowanceDue applies, so a plan whose alarms are all off is never
    // evaluated.
    watched[static_cast<std::size_t>(i)] =
        (plan.AlermFlow > 0 && plan.FreeFlow > 0) || (plan.AlermOnline > 0 && plan.FreeOnline > 0);
  }
  model_.Unlock();
  for (int i = 0; i < count; ++i) {
    if (!watched[static_cast<std::size_t>(i)]) continue;
    PlanUsage usage;
    usage.referenceTime = now;
    TariffPlan plan;
    std::int64_t start = 0, end = 0;
    if (!EvaluatePlan(model_, i, usage, &plan) || !BillingPeriodOf(now, plan.CountDay, start, end)) continue;
    PlanAlarmsDue(plan, usage, start, due);
  }
}

void CAlarmWatch::SettingsDue(std::int64_t now, std::vector<AlarmWarning>& due) {
  model_.Lock();
  const bool dayOn = model_.FlowAlerm() != 0 && model_.FlowAlermValve() > 0;
  const std::int32_t dayMb = model_.FlowAlermValve();
  const bool sessionOn = model_.OnlineAlerm() != 0 && model_.OnlineAlermValve() > 0;
  const std::int32_t sessionMinutes = model_.OnlineAlermValve();
  model_.Unlock();
  if (!dayOn && !sessionOn) return;

  std::int64_t today = 0;
  for (int i = 0;; ++i) {
    char16_t name[kPlanTextCapacity] = {};
    const int needed = model_.GetConnectionName(i, name, kPlanTextCapacity);
    if (needed <= 0) break;
    // A name longer than the buffer is passed over and the loop moves to the next index; only a
    // result of zero or less ends the loop.
    if (needed > kPlanTextCapacity) continue;
    HistoryRecord totals;
    totals.start = now;
    model_.GetDayTotals(name, &totals);
    today += Traffic(totals);
    // The open session: what the committed records do not hold yet counts
    // today; the whole session counts against the session alarm.
    HistoryRecord open, current;
    if (model_.IsSessionActive(name) && model_.GetOpenPart(name, &open)) today += Traffic(open);
    if (sessionOn && model_.IsSessionActive(name) && model_.GetCurrentSession(name, &current, nullptr, nullptr))
      SessionAlarmDue(name, current.start, static_cast<std::int64_t>(current.online), sessionMinutes, due);
  }
  if (dayOn) DayAlarmDue(today, dayMb, plat::LocalMidnight(now), due);
}

std::vector<AlarmWarning> CAlarmWatch::Check(std::int64_t now) {
  std::vector<AlarmWarning> due;
  PlansDue(now, due);
  SettingsDue(now, due);
  if (due.empty()) return {};
  std::vector<AlarmWarning> fresh = log_.TakeFresh(due, now);
  // Of several new warnings of one allowance, the last is the worst news.
  std::vector<AlarmWarning> shown;
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    bool superseded = false;
    for (std::size_t j = i + 1; j < fresh.size(); ++j)
      superseded |= fresh[j].subject == fresh[i].subject && AlarmFamily(fresh[j].kind) == AlarmFamily(fresh[i].kind);
    if (!superseded) shown.push_back(fresh[i]);
  }
  return shown;
}
