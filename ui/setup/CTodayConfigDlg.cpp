/*
 * Edits a copy of one Today item in a dialog. OnInitDialog fills three edit boxes from the copy's
 * fields, run through ToCrLf, and lays them out. OnOK trims and checks the fields, writes them
 * back through FromCrLf, and closes with IDOK. The caller then reads the result from Item(). The
 * two multi-line boxes pass navigation and soft-key presses to the dialog.
 */
#include "ui/setup/CTodayConfigDlg.h"

#include "platform/win/Message.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "ui/setup/CSetupRules.h"
#include "ui/layout/DialogTables.h"

namespace {
constexpr int kNameLabel = 8212;
constexpr int kName = 8472;
constexpr int kConnectedLabel = 8482;
constexpr int kConnected = 8480;
constexpr int kDisconnectLabel = 8481;
constexpr int kDisconnect = 8473;

// Only shows the message; the caller returns without EndDialog, so the dialog stays open for
// correction.
void Refuse(plat::Hwnd owner, std::u16string_view text) {
  plat::MessageBox(owner, text, u"Bytrove", plat::MB_OK | plat::MB_ICONINFORMATION);
}
}  // namespace

bool CTodayConfigDlg::CTextEdit::OnKeyDown(std::uint32_t vk) {
  switch (vk) {
    case plat::VK_TAB:
    case plat::VK_UP:
    case plat::VK_DOWN:
    case plat::VK_F1:
    case plat::VK_F2:
    case plat::VK_ESCAPE:
      // Sending the key to the parent and returning true keeps the edit from handling these keys
      // itself.
      plat::SendMessage(plat::GetParent(GetHwnd()), plat::WM_KEYDOWN, vk, 1);
      return true;
    default:
      return CVelCeEdit::OnKeyDown(vk);
  }
}

// Takes the item by value, so the caller's copy stays unchanged until it reads Item() back.
CTodayConfigDlg::CTodayConfigDlg(TodayItem item)
    : CSetupLaidOut<plat::Dialog>(kLayoutTodayConfigDlg), item_(std::move(item)) {
  SetTitle(u"今日插件");
}

bool CTodayConfigDlg::OnInitDialog() {
  plat::Hwnd me = GetHwnd();
  const std::uint32_t shown = plat::WS_VISIBLE, tab = plat::WS_VISIBLE | plat::WS_TABSTOP;
  nameLabel_.CreateControl(me, kNameLabel, SetupRect(228, 22), shown, u"设置标签组名称：");
  name_.CreateControl(me, kName, SetupRect(228, 22), tab, ToCrLf(item_.name));
  connectedLabel_.CreateControl(me, kConnectedLabel, SetupRect(228, 18), shown, u"设置(联网时)显示内容：");
  connected_.CreateControl(me, kConnected, SetupRect(228, 64), shown, ToCrLf(item_.connected));
  disconnectLabel_.CreateControl(me, kDisconnectLabel, SetupRect(228, 18), shown, u"设置(未联网时)显示内容：");
  disconnect_.CreateControl(me, kDisconnect, SetupRect(228, 64), shown, ToCrLf(item_.disconnect));
  // Called once all six controls exist and before the soft keys are made.
  Arrange();
  CreateSoftKeys({u"确定", static_cast<std::uint32_t>(plat::IDOK), nullptr},
                 {u"取消", static_cast<std::uint32_t>(plat::IDCANCEL), nullptr});
  return true;
}

void CTodayConfigDlg::OnOK() {
  std::u16string name = TrimSpace(plat::GetWindowText(name_.GetHwnd()));
  std::u16string connected = TrimSpace(plat::GetWindowText(connected_.GetHwnd()));
  std::u16string disconnect = TrimSpace(plat::GetWindowText(disconnect_.GetHwnd()));
  // The fields are trimmed first, so whitespace alone counts as empty. They are checked in the
  // order name, disconnect, connected, and only the first failure is reported.
  if (name.empty()) return Refuse(GetHwnd(), u"请填写名称");
  if (disconnect.empty()) return Refuse(GetHwnd(), u"请填写未连接时的标签");
  if (connected.empty()) return Refuse(GetHwnd(), u"请填写有连接时的标签");
  // item_ changes only after all three checks pass, so a refused OK leaves it unchanged.
  item_.name = FromCrLf(name);
  item_.connected = FromCrLf(connected);
  item_.disconnect = FromCrLf(disconnect);
  EndDialog(plat::IDOK);
}
