/*
 * Builds each settings page on top of CSetupLaidOut. OnInitDialog creates the controls, arranges
 * them, adds the two soft keys and, with a record, loads it. The soft keys are turned into the
 * sheet's OK or Cancel command. Loaded() records whether loading happened, which subclasses check
 * before storing.
 */
#include "ui/setup/CSetupPage.h"

#include "platform/controls/PropertySheet.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"

CSetupPage::CSetupPage(const AnchorEntry* table, std::u16string_view caption, SettingsRecord* record)
    : CSetupLaidOut<plat::PropertyPage>(table), record_(record) {
  SetTitle(caption);
}

// If the soft keys cannot be created, initialisation still succeeds but nothing is loaded.
// Loaded() then stays false and OnApply stores nothing.
bool CSetupPage::OnInitDialog() {
  CreateControls();
  Arrange();
  if (!CreateSoftKeys({u"确定", kCmdSetupOk, nullptr}, {u"取消", kCmdSetupCancel, nullptr})) return true;
  if (record_) {
    LoadControls();
    loaded_ = true;
  }
  return true;
}

bool CSetupPage::OnCommand(int id, int code, plat::Hwnd control) {
  // Code 0 is the menu or soft-key form of the command. It is passed to the sheet as IDOK or
  // IDCANCEL, so either key ends the whole sheet, not just this page.
  if ((id == kCmdSetupOk || id == kCmdSetupCancel) && code == 0) {
    if (plat::PropertySheet* sheet = GetSheet())
      plat::SendMessage(sheet->GetHwnd(), plat::WM_COMMAND,
                        plat::MakeWParam(id == kCmdSetupOk ? plat::IDOK : plat::IDCANCEL, 0), 0);
    return true;
  }
  return CSetupLaidOut<plat::PropertyPage>::OnCommand(id, code, control);
}

// Falls back to the page's own window when there is no sheet or the sheet has no window yet.
plat::Hwnd CSetupPage::DialogOwner() const {
  plat::PropertySheet* sheet = GetSheet();
  return sheet && sheet->GetHwnd() ? sheet->GetHwnd() : GetHwnd();
}
