// The tariff plan editor: a modal wizard over four pages shown one at a
// time. Step 0 lists the plans; steps 1 to 3 edit one plan (name and
// allowances, connections, overage and settlement day) on a copy that the
// last step saves to the plan store. Every store call holds the model's lock
// for that call alone, never while a message box is open.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/controls/PropertySheet.h"
#include "tariff/TariffPlan.h"

class CDataCenter;
class CResolutionLister;
class CResolutionName;
class CResolutionSelConn;
class CResolutionProperty;

class CResolutionSheet : public plat::PropertySheet {
 public:
  enum Step { kStepList = 0, kStepName = 1, kStepConnections = 2, kStepOverage = 3 };

  explicit CResolutionSheet(CDataCenter& model);
  ~CResolutionSheet() override;

  // Checks the current page and moves on; after the last page the plan is
  // saved and the list comes back. False when a check or the save refused.
  bool Next();
  // One step back without checks; from the list, closes the editor.
  void Back();

  int CurrentStep() const { return step_; }
  const TariffPlan& EditedPlan() const { return plan_; }
  int EditedIndex() const { return index_; }
  CDataCenter& Model() { return model_; }

  // The plan store, each call under the model's lock.
  int PlanCount();
  std::vector<TariffPlan> Plans();
  bool DeletePlan(int index);
  // The connection names the model knows, in table order.
  std::vector<std::u16string> KnownConnections();

  // A refusal (information icon) and a Yes/No question, titled "Bytrove".
  void Refuse(std::u16string_view text);
  bool Ask(std::u16string_view text);

  CResolutionLister& Lister() { return *lister_; }
  CResolutionName& NamePage() { return *name_; }
  CResolutionSelConn& ConnectionsPage() { return *connections_; }
  CResolutionProperty& OveragePage() { return *overage_; }

 protected:
  // Soft keys, Return, Escape and closing act on the current step: only the
  // list closes the editor.
  void OnOK() override;
  void OnCancel() override;

 private:
  bool Save();

  CDataCenter& model_;
  int step_ = kStepList;
  TariffPlan plan_;
  int index_ = -1;
  std::unique_ptr<CResolutionLister> lister_;
  std::unique_ptr<CResolutionName> name_;
  std::unique_ptr<CResolutionSelConn> connections_;
  std::unique_ptr<CResolutionProperty> overage_;
};

// Runs the editor modal over owner; the sheet's result (IDOK or IDCANCEL,
// -1 when it could not be shown). Plans change in the store as the user
// saves and deletes, whatever the result.
int RunPlanEditor(plat::Hwnd owner, CDataCenter& model);
