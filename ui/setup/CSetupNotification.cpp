/*
 * Runs the title-bar icon page. The check box loads from notificationVisible and the slider from
 * notificationPosition, and the check box enables or disables the slider. Slider moves are sent to
 * the sheet at once as a placement request. Both values are written back to the record only in
 * OnApply.
 */
#include "ui/setup/CSetupNotification.h"

#include "platform/controls/PropertySheet.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "ui/layout/DialogTables.h"

namespace {
// Control ids; kTitle is the same id the main-show page uses for its title bar.
constexpr int kTitle = 8212;
constexpr int kVisible = 8326;
constexpr int kLabel = 8327;
constexpr int kSlider = 8328;
}  // namespace

CSetupNotification::CSetupNotification(SettingsRecord* record)
    : CSetupPage(kLayoutSetupNotification, u"标题栏", record) {}

void CSetupNotification::CreateControls() {
  plat::Hwnd me = GetHwnd();
  const std::uint32_t tab = plat::WS_VISIBLE | plat::WS_TABSTOP;
  title_.CreateControl(me, kTitle, SetupRect(228, 22), plat::WS_VISIBLE, u"标题栏程序");
  visible_.CreateControl(me, kVisible, SetupRect(228, 20), tab, u"显示标题栏程序");
  label_.CreateControl(me, kLabel, SetupRect(228, 18), plat::WS_VISIBLE, u"图标在标题栏中的位置：");
  slider_.CreateControl(me, kSlider, SetupRect(228, 28), tab);
  // The range matches the 1..100 that a placement request carries in lParam.
  slider_.SetRange(1, 100);
}

// The check is set before ApplyEnableRule, so the slider's enabled state follows the loaded value
// rather than the box's initial state.
void CSetupNotification::LoadControls() {
  visible_.SetCheck(Record()->notificationVisible ? plat::BST_CHECKED : plat::BST_UNCHECKED);
  ApplyEnableRule();
  slider_.SetPos(Record()->notificationPosition);
}

// The slider is usable only while the box is checked. Its position is kept, and is still stored,
// when it is disabled.
void CSetupNotification::ApplyEnableRule() {
  plat::EnableWindow(slider_.GetHwnd(), visible_.GetCheck() == plat::BST_CHECKED);
}

bool CSetupNotification::OnCommand(int id, int code, plat::Hwnd control) {
  if (code == plat::BN_CLICKED && id == kVisible) {
    ApplyEnableRule();
    return true;
  }
  return CSetupPage::OnCommand(id, code, control);
}

// Each scroll notification from the slider sends its current position. Without a sheet nothing is
// sent.
void CSetupNotification::OnHScroll(int, int, plat::Hwnd control) {
  if (control != slider_.GetHwnd()) return;
  if (plat::PropertySheet* sheet = GetSheet())
    plat::SendMessage(sheet->GetHwnd(), kMsgSetupRequest, kRequestPlaceTitleIcon, slider_.GetPos());
}

// A page that never loaded, for example with a null record, leaves the record untouched.
void CSetupNotification::OnApply() {
  if (!Loaded()) return;
  Record()->notificationVisible = visible_.GetCheck() == plat::BST_CHECKED ? 1 : 0;
  Record()->notificationPosition = slider_.GetPos();
}
