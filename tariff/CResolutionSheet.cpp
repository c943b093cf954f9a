/*
 * Drives the editor's four steps over one working copy of a plan, plan_, with its store index in
 * index_ (-1 for a new plan). Next on the list copies the selected plan and clears the pages' kept
 * entries. On the editing steps a page collects into a candidate copy, the sheet adds the
 * name-clash and connection-conflict checks, and the candidate is adopted only when nothing
 * refused. The last step saves, updating the plan at index_ or adding a new one. Each store access
 * holds the model's lock through a scoped ModelLock.
 */
#include "tariff/CResolutionSheet.h"

#include "monitor/CDataCenter.h"
#include "platform/win/MessageBox.h"
#include "tariff/CResolutionLister.h"
#include "tariff/CResolutionName.h"
#include "tariff/CResolutionProperty.h"
#include "tariff/CResolutionRules.h"
#include "tariff/CResolutionSelConn.h"
#include "tariff/PlanStore.h"

namespace {

constexpr char16_t kCaption[] = u"Bytrove";

// Holds the model's lock for one store call.
class ModelLock {
 public:
  explicit ModelLock(CDataCenter& model) : model_(model) { model_.Lock(); }
  ~ModelLock() { model_.Unlock(); }
  // Copying is deleted so that each Lock is paired with exactly one Unlock.
  ModelLock(const ModelLock&) = delete;
  ModelLock& operator=(const ModelLock&) = delete;

 private:
  CDataCenter& model_;
};

}  // namespace

CResolutionSheet::CResolutionSheet(CDataCenter& model)
    : model_(model),
      lister_(std::make_unique<CResolutionLister>(*this)),
      name_(std::make_unique<CResolutionName>(*this)),
      connections_(std::make_unique<CResolutionSelConn>(*this)),
      overage_(std::make_unique<CResolutionProperty>(*this)) {
  SetTitle(u"编辑资费标准");
  SetWizard(true);
  AddPage(lister_.get());
  AddPage(name_.get());
  AddPage(connections_.get());
  AddPage(overage_.get());
}

CResolutionSheet::~CResolutionSheet() = default;

bool CResolutionSheet::Next() {
  if (!GetHwnd()) return false;
  if (step_ == kStepList) {
    const int selected = lister_->Selection();
    TariffPlan chosen;
    bool found = false;
    if (selected >= 0) {
      // The lock ends with this block, before any message box. A selection beyond the store's
      // count starts a new, empty plan instead.
      ModelLock lock(model_);
      if (PlanStore* store = model_.Plans(); store && selected < store->Count()) {
        chosen = store->GetByIndex(selected);
        found = true;
      }
    }
    plan_ = chosen;
    index_ = found ? selected : -1;
    connections_->ForgetTicks();
    overage_->ForgetEntries();
  } else {
    auto* page = static_cast<CResolutionPage*>(GetPage(step_));
    // The page writes into a copy, so a refused page leaves plan_ exactly as it was.
    TariffPlan candidate = plan_;
    std::u16string refusal = page->Collect(candidate);
    if (refusal.empty() && step_ == kStepName) refusal = CheckNameClash(candidate, index_, Plans());
    // Only here does the candidate hold both its connections and its settlement day, which the
    // conflict check compares with the other plans.
    if (refusal.empty() && step_ == kStepOverage) refusal = CheckConnectionConflict(candidate, index_, Plans());
    if (!refusal.empty()) {
      Refuse(refusal);
      return false;
    }
    plan_ = candidate;
    if (step_ == kStepConnections) connections_->ForgetTicks();
    if (step_ == kStepOverage) {
      overage_->ForgetEntries();
      if (!Save()) {
        // The entries stay on the page, so nothing typed is lost.
        Refuse(u"资费标准保存失败!");
        return false;
      }
      // The list comes back next, and choosing there sets index_ again.
      index_ = -1;
    }
  }
  // Wraps from the overage step (3) back to the list (0).
  step_ = (step_ + 1) % 4;
  SetActivePage(step_);
  return true;
}

void CResolutionSheet::Back() {
  if (step_ == kStepList) {
    PressCancel();
    return;
  }
  // Going back runs no check and plan_ does not take the page's values, so the page keeps them
  // itself for its next showing.
  if (step_ == kStepConnections) connections_->KeepTicks();
  if (step_ == kStepOverage) overage_->KeepEntries();
  --step_;
  SetActivePage(step_);
}

void CResolutionSheet::OnOK() {
  if (step_ == kStepList) PressOK();
  else Next();
}

// Escape and closing step back, so only the list step closes the editor, through PressCancel in
// Back.
void CResolutionSheet::OnCancel() { Back(); }

bool CResolutionSheet::Save() {
  ModelLock lock(model_);
  PlanStore* store = model_.Plans();
  if (!store) return false;
  return (index_ >= 0 ? store->Update(index_, plan_) : store->Add(plan_)) != 0;
}

int CResolutionSheet::PlanCount() {
  ModelLock lock(model_);
  PlanStore* store = model_.Plans();
  return store ? store->Count() : 0;
}

std::vector<TariffPlan> CResolutionSheet::Plans() {
  std::vector<TariffPlan> plans;
  const int count = PlanCount();
  plans.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The lock is taken again for each plan, so the store may shrink in between; the loop stops at
    // the current count rather than the first one.
    ModelLock lock(model_);
    PlanStore* store = model_.Plans();
    if (!store || i >= store->Count()) break;
    plans.push_back(store->GetByIndex(i));
  }
  return plans;
}

bool CResolutionSheet::DeletePlan(int index) {
  ModelLock lock(model_);
  PlanStore* store = model_.Plans();
  return store && store->Delete(index) != 0;
}

std::vector<std::u16string> CResolutionSheet::KnownConnections() {
  std::vector<std::u16string> names;
  const int count = model_.GetConnectionCount();
  for (int i = 0; i < count; ++i) {
    char16_t buffer[kPlanTextCapacity] = {};
    // A name too long for a plan's slot is left out: it could never be saved.
    const int length = model_.GetConnectionName(i, buffer, kPlanTextCapacity);
    if (length > 1 && length <= kPlanTextCapacity) names.emplace_back(buffer);
  }
  return names;
}

void CResolutionSheet::Refuse(std::u16string_view text) {
  plat::MessageBox(GetHwnd(), text, kCaption, plat::MB_OK | plat::MB_ICONINFORMATION);
}

bool CResolutionSheet::Ask(std::u16string_view text) {
  return plat::MessageBox(GetHwnd(), text, kCaption, plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
}

int RunPlanEditor(plat::Hwnd owner, CDataCenter& model) {
  CResolutionSheet sheet(model);
  return sheet.DoModal(owner);
}
