// Template expansion against the model: each connection's figures are read
// in one hold of the model's lock; plans go through plan evaluation.
#include <string>

#include "config/DisplayTemplate.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "tariff/PlanEvaluation.h"
#include "tariff/PlanStore.h"

namespace {

// Online time is rounded in units of 60 whenever the online rounding setting is shown; the stored
// onlineIntel value is not consulted here.
constexpr std::uint32_t kTimeRoundingUnit = 60;

// Holds the model's lock for a scope.
class ModelHold {
 public:
  // The lock is taken in the constructor and released in the destructor, so every early return in
  // a holding scope still unlocks. Copying is deleted so that each lock is matched by exactly one
  // unlock.
  explicit ModelHold(CDataCenter& model) : model_(model) { model_.Lock(); }
  ~ModelHold() { model_.Unlock(); }
  ModelHold(const ModelHold&) = delete;
  ModelHold& operator=(const ModelHold&) = delete;

 private:
  CDataCenter& model_;
};

class CModelTemplateSource : public CTemplateSource {
 public:
  explicit CModelTemplateSource(CDataCenter& model) : model_(model) {}

  int ConnectionCount() override { return model_.GetConnectionCount(); }

  // GetConnectionName reports the length including the terminator, so the stack buffer is tried
  // first and a heap string of exactly that size is used only when the name is longer. If the
  // second call reports a different length, the name is treated as unreadable and comes back
  // empty. For example, "CMNET" reports 6 and yields 5 characters.
  std::u16string ConnectionName(int index) override {
    char16_t buffer[kPlanTextCapacity];
    const int needed = model_.GetConnectionName(index, buffer, kPlanTextCapacity);
    if (needed <= 0) return {};
    if (needed <= kPlanTextCapacity) return std::u16string(buffer, needed - 1);
    std::u16string name(static_cast<std::size_t>(needed), u'\0');
    if (model_.GetConnectionName(index, name.data(), needed) != needed) return {};
    name.resize(static_cast<std::size_t>(needed) - 1);
    return name;
  }

  bool IsConnectionUp(std::u16string_view name) override {
    return model_.IsSessionActive(std::u16string(name).c_str()) != 0;
  }

  std::int64_t LastSessionStart(std::u16string_view name) override {
    HistoryRecord last;
    // A connection with no finished session gives 0, which the interface documents as "none".
    return model_.GetLastSession(std::u16string(name).c_str(), &last) ? last.start : 0;
  }

  bool ReadConnection(std::u16string_view name, std::int64_t now, TemplateConnection& out) override {
    const std::u16string key(name);
    // One hold covers every read below, so the flags, the current session and the totals all
    // describe the same moment of the model.
    ModelHold hold(model_);
    if (!model_.HasConnection(key.c_str())) return false;
    out.name = TableSpelling(key);
    // The flow unit stays 0, meaning no rounding, when the setting is hidden or the interval is
    // not positive.
    out.flowUnit = model_.FlowIntelVisible() && model_.FlowIntel() > 0
                       ? static_cast<std::uint32_t>(model_.FlowIntel())
                       : 0;
    out.timeUnit = model_.OnlineIntelVisible() ? kTimeRoundingUnit : 0;
    out.active = model_.IsSessionActive(key.c_str()) != 0;
    if (out.active) {
      model_.GetCurrentSession(key.c_str(), &out.current, &out.ipAddress, &out.lastDelta);
      // The open part is what the running session has not yet committed. Subtracting it leaves
      // what today's and the month's totals already count: a current received value of 5000 with
      // an open part of 1200 gives 3800.
      HistoryRecord open;
      model_.GetOpenPart(key.c_str(), &open);
      out.inTotals.received = out.current.received - open.received;
      out.inTotals.sent = out.current.sent - open.sent;
      out.inTotals.online = out.current.online - open.online;
    }
    else
      model_.GetLastSession(key.c_str(), &out.last);
    // Start carries `now` into the totals call, ahead of the call that fills the rest of the
    // record.
    out.today.start = now;
    model_.GetDayTotals(key.c_str(), &out.today);
    out.month.start = now;
    const PlanStore* plans = model_.Plans();
    // The month's totals follow the connection's settlement day from the plan store, or day 1 when
    // there is no store.
    model_.GetMonthTotals(key.c_str(), &out.month, plans ? plans->SettlementDayOf(key) : 1);
    return true;
  }

  std::vector<std::u16string> PlanNames() override {
    std::vector<std::u16string> names;
    ModelHold hold(model_);
    if (const PlanStore* plans = model_.Plans())
      for (int i = 0; i < plans->Count(); ++i) names.emplace_back(PlanText(plans->GetByIndex(i).name));
    return names;
  }

  bool ReadPlan(std::u16string_view name, std::int64_t now, TariffPlan& plan, PlanUsage& usage) override {
    // The reference time selects which billing period the evaluation covers.
    usage.referenceTime = now;
    return EvaluatePlanByName(model_, name, usage, &plan) != 0;
  }

 private:
  // The name as the table spells it, which may differ in letter case.
  std::u16string TableSpelling(const std::u16string& name) {
    const int count = model_.GetConnectionCount();
    for (int i = 0; i < count; ++i) {
      std::u16string candidate = ConnectionName(i);
      if (plat::EqualsNoCase(candidate, name)) return candidate;
    }
    return name;
  }

  CDataCenter& model_;
};

}  // namespace

// The source lives only for this call and reads the clock once, so every placeholder in the text
// shares one moment.
std::u16string Expand(std::u16string_view text, CDataCenter& model) {
  CModelTemplateSource source(model);
  return ExpandTemplate(text, source, plat::Now());
}
