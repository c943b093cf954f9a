/*
 * Builds the settings sheet from five page members that all edit the same record, and adds them in
 * display order. The sheet's HandleMessage relays the pages' setup requests to the window that
 * owns the sheet. RunSettingsSheet wraps construction and the modal run.
 */
#include "ui/setup/CSetupSheet.h"

#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

// All pages get the same record pointer; only the two list pages also get the model, and only the
// system page gets the folder chooser.
CSetupSheet::CSetupSheet(CDataCenter* model, SettingsRecord* record, FolderChooser chooser)
    : system_(record, std::move(chooser)), mainShow_(record, model), today_(record, model), notification_(record),
      alarm_(record) {
  SetTitle(u"系统设置 Bytrove");
  AddPage(&system_);
  AddPage(&mainShow_);
  AddPage(&today_);
  AddPage(&notification_);
  AddPage(&alarm_);
}

// A sheet window still open takes its pages' windows with it.
CSetupSheet::~CSetupSheet() {
  if (GetHwnd()) Destroy();
}

// Forwards a page's setup request to the sheet's owner window and returns its result. Returns 0
// when the sheet has no window or no owner.
plat::LResult CSetupSheet::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  if (message == kMsgSetupRequest) {
    plat::Hwnd owner = GetHwnd() ? plat::GetWindow(GetHwnd(), plat::GW_OWNER) : 0;
    return owner ? plat::SendMessage(owner, message, wParam, lParam) : 0;
  }
  return plat::PropertySheet::HandleMessage(message, wParam, lParam);
}

// Any ending other than IDOK, including Cancel, returns false.
bool RunSettingsSheet(plat::Hwnd owner, CDataCenter& model, SettingsRecord& record, FolderChooser chooser) {
  CSetupSheet sheet(&model, &record, std::move(chooser));
  return sheet.DoModal(owner) == plat::IDOK;
}
