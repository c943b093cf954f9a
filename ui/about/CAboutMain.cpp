/*
 * Builds the About sheet's first page from a static item table plus two hand-made controls, a logo
 * and a split bar, which OnInitDialog creates at DPI-scaled sizes. Once the logo exists, the
 * layout table and its centring flags place everything again on each resize. The web-site label is
 * a link whose text is opened behind the web prefix. The soft keys call OnOK and OnCancel, and
 * vertical scroll messages go to a shared handler.
 */
#include "ui/about/CAboutMain.h"

#include "platform/controls/StaticText.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "ui/about/CAboutLinks.h"
#include "ui/about/CAboutTexts.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogTables.h"

namespace {

using plat::ControlKind;
constexpr std::uint32_t kShown = plat::WS_VISIBLE;

// The logo and the separator are the program's own controls, made by hand.
const plat::DialogItem kItems[] = {
    {ControlKind::Static, CAboutMain::kIdVersion, u"", {0, 0, 200, 20}, kShown | plat::SS_CENTER},
    {ControlKind::Static, CAboutMain::kIdProduct, kAboutProductLine, {0, 0, 200, 20}, kShown | plat::SS_CENTER},
    {ControlKind::Static, CAboutMain::kIdNotice, kAboutNotice, {0, 0, 220, 40}, kShown | plat::SS_CENTER},
    {ControlKind::Static, CAboutMain::kIdWebSite, kAboutWebSite, {0, 0, 160, 20},
     kShown | plat::SS_CENTER | plat::SS_NOTIFY},
};

}  // namespace

CAboutMain::CAboutMain() {
  SetTitle(u"关于");
  SetTemplate(kItems);
}

bool CAboutMain::OnInitDialog() {
  const plat::Hwnd me = GetHwnd();
  logo_.CreateControl(me, kIdLogo, {0, 0, plat::ScaleForDpi(200), plat::ScaleForDpi(64)}, plat::WS_VISIBLE);
  split_.CreateControl(me, kIdSplit, {0, 0, plat::ScaleForDpi(200), plat::ScaleForDpi(4)}, plat::WS_VISIBLE);
  CAboutLinks::Style(GetItem<plat::StaticText>(kIdWebSite));
  Relayout();
  if (!CreateSoftKeys({u"确定", 8265, nullptr}, {u"取消", 8272, nullptr})) return true;
  // The version label is empty in the template and gets its text only here.
  plat::SetWindowText(GetDlgItem(kIdVersion), kAboutVersionText);
  return true;
}

void CAboutMain::Relayout() { LayoutDialog(kLayoutAboutMain, kAboutMainCentring, GetHwnd()); }

void CAboutMain::OnSize(int, int) {
  // The logo's window stands in for an initialised flag: any size that arrives before OnInitDialog
  // has created it is ignored.
  if (logo_.GetHwnd()) Relayout();
}

bool CAboutMain::OnCommand(int id, int code, plat::Hwnd control) {
  switch (id) {
    case kIdWebSite:
      // Other notifications from the link are consumed as well.
      if (code == plat::STN_CLICKED) CAboutLinks::Open(kWebPrefix, plat::GetWindowText(control));
      return true;
    case 8265: OnOK(); return true;
    case 8272: OnCancel(); return true;
    default: return plat::PropertyPage::OnCommand(id, code, control);
  }
}

plat::LResult CAboutMain::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  if (message == kMsgVScroll) {
    HandleVScroll(plat::LowWord(wParam), plat::HighWord(wParam), GetHwnd());
    return 0;
  }
  return plat::PropertyPage::HandleMessage(message, wParam, lParam);
}
