/*
 * Lists the sheet's plans by name and starts the editing pages through sheet_.Next(). Fill
 * rebuilds the list from sheet_.Plans() each time the page becomes current. UpdateButtons enables
 * "编辑" and "删除" only while a row is selected. "添加" first clears the selection, so Selection()
 * reads -1 when the sheet moves on. Deleting asks through the sheet and refills the list only when
 * the store's delete succeeds.
 */
#include "tariff/CResolutionLister.h"

#include "platform/controls/ListBox.h"
#include "platform/win/Messages.h"
#include "tariff/CResolutionSheet.h"
#include "tariff/PlanStore.h"
#include "ui/layout/DialogTables.h"

namespace {

using plat::ControlKind;
constexpr std::uint32_t kTab = plat::WS_VISIBLE | plat::WS_TABSTOP;

// Positions are left at zero because the page's anchor table arranges the controls; only the sizes
// here count.
const plat::DialogItem kItems[] = {
    {ControlKind::ListBox, kIdResolutionPlanList, u"", {0, 0, 200, 150}, kTab},
    {ControlKind::Button, kIdResolutionAdd, u"添加", {0, 0, 50, 24}, kTab},
    {ControlKind::Button, kIdResolutionEdit, u"编辑", {0, 0, 50, 24}, kTab},
    {ControlKind::Button, kIdResolutionDelete, u"删除", {0, 0, 50, 24}, kTab},
};

}  // namespace

// The soft keys carry IDCANCEL and IDOK rather than the back and next commands, so the base page's
// forward and back handling never sees them.
CResolutionLister::CResolutionLister(CResolutionSheet& sheet)
    : CResolutionPage(sheet, kLayoutResolutionLister, kItems, {u"取消", plat::IDCANCEL, nullptr},
                      {u"确定", plat::IDOK, nullptr}) {}

// The list is still empty at this point, so "编辑" and "删除" start disabled.
void CResolutionLister::InitControls() { UpdateButtons(); }

int CResolutionLister::Selection() const {
  auto* list = GetItem<plat::ListBox>(kIdResolutionPlanList);
  // Returns -1 also when the list control cannot be found.
  return list ? list->GetCurSel() : -1;
}

void CResolutionLister::Fill() {
  auto* list = GetItem<plat::ListBox>(kIdResolutionPlanList);
  if (!list) return;
  list->ResetContent();
  for (const TariffPlan& plan : sheet_.Plans()) list->AddString(PlanText(plan.name));
  // ResetContent drops the selection, so this call disables "编辑" and "删除" again after every
  // refill.
  UpdateButtons();
}

void CResolutionLister::UpdateButtons() {
  const bool selected = Selection() >= 0;
  Enable(kIdResolutionEdit, selected);
  Enable(kIdResolutionDelete, selected);
}

bool CResolutionLister::OnCommand(int id, int code, plat::Hwnd control) {
  switch (id) {
    case kIdResolutionPlanList:
      if (code == plat::LBN_SELCHANGE) UpdateButtons();
      // A second tap on the selected plan edits it.
      if (code == plat::LBN_DBLCLK && Selection() >= 0) sheet_.Next();
      // Every notification from the list is reported handled, including the ones it ignores.
      return true;
    case kIdResolutionAdd:
      // Other notification codes from the button are reported unhandled.
      if (code != plat::BN_CLICKED) return false;
      if (auto* list = GetItem<plat::ListBox>(kIdResolutionPlanList)) list->SetCurSel(-1);
      UpdateButtons();
      sheet_.Next();
      return true;
    case kIdResolutionEdit:
      if (code == plat::BN_CLICKED && Selection() >= 0) sheet_.Next();
      return true;
    case kIdResolutionDelete:
      if (code == plat::BN_CLICKED && Selection() >= 0) DeleteSelected();
      return true;
    default:
      return CResolutionPage::OnCommand(id, code, control);
  }
}

void CResolutionLister::DeleteSelected() {
  // The index is read before the question is asked.
  const int index = Selection();
  if (!sheet_.Ask(u"是否删除选中的资费标准？")) return;
  // A failed delete leaves the plan in the store, and so in the list.
  if (sheet_.DeletePlan(index)) Fill();
}
