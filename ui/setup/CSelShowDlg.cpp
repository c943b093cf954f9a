/*
 * Builds the candidate list in the constructor while holding the model's lock, and shows one
 * check-list row per candidate in OnInitDialog. OnOK replaces the candidates with the ticked ones
 * before ending with IDOK.
 */
#include "ui/setup/CSelShowDlg.h"

#include <vector>

#include "monitor/CDataCenter.h"
#include "platform/controls/Notifications.h"
#include "platform/win/Messages.h"
#include "tariff/PlanStore.h"
#include "ui/setup/CSetupRules.h"
#include "ui/layout/DialogTables.h"

namespace {
constexpr int kTitle = 8212;
constexpr int kList = 8325;
}  // namespace

CSelShowDlg::CSelShowDlg(CDataCenter& model) : CSetupLaidOut<plat::Dialog>(kLayoutSelShowDlg) {
  SetTitle(u"选择显示内容");
  model.Lock();
  // Two calls per connection: the first, with no buffer, gives the size to allocate, and the loop
  // stops at the first index that reports 0 or less. The name is copied up to its terminating
  // zero, and both text fields of the candidate get it.
  for (int i = 0;; ++i) {
    int need = model.GetConnectionName(i, nullptr, 0);
    if (need <= 0) break;
    std::vector<char16_t> name(static_cast<std::size_t>(need));
    model.GetConnectionName(i, name.data(), need);
    std::u16string n(name.data());
    candidates_.push_back({kShowConnection, n, n});
  }
  if (PlanStore* plans = model.Plans()) {
    for (int i = 0; i < plans->Count(); ++i) {
      std::u16string n(PlanText(plans->GetByIndex(i).name));
      candidates_.push_back({kShowPlan, n, n});
    }
  }
  model.Unlock();
}

bool CSelShowDlg::OnInitDialog() {
  plat::Hwnd me = GetHwnd();
  title_.CreateControl(me, kTitle, SetupRect(228, 22), plat::WS_VISIBLE, u"选择显示内容");
  list_.CreateCheckList(me, kList, SetupRect(228, 200), plat::WS_VISIBLE | plat::WS_TABSTOP);
  // Rows are added in candidate order, so row i in OnOK is candidate i. Candidates a caller added
  // before the dialog runs are listed too.
  for (const MainShowItem& c : candidates_) list_.AddString(ShowItemText(c));
  // Runs only after every control in the table exists.
  Arrange();
  CreateSoftKeys({u"确定", static_cast<std::uint32_t>(plat::IDOK), nullptr},
                 {u"取消", static_cast<std::uint32_t>(plat::IDCANCEL), nullptr});
  return true;
}

void CSelShowDlg::OnOK() {
  MainShowList chosen;
  for (int i = 0; i < static_cast<int>(candidates_.size()); ++i)
    if (list_.GetSel(i)) chosen.push_back(candidates_[i]);
  candidates_ = std::move(chosen);
  EndDialog(plat::IDOK);
}
