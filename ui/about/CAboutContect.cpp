/*
 * Builds the About sheet's contact page from a static item table, turns the forum, mail and home
 * labels into links, and lays the page out from its layout table. A tap on a link opens that
 * label's own text behind a web or mail prefix. The two soft keys call OnOK and OnCancel, and
 * vertical scroll messages go to a shared handler.
 */
#include "ui/about/CAboutContect.h"

#include "platform/controls/StaticText.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "ui/about/CAboutLinks.h"
#include "ui/about/CAboutTexts.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogTables.h"

namespace {

using plat::ControlKind;
constexpr std::uint32_t kShown = plat::WS_VISIBLE;
// Link labels need SS_NOTIFY so that a tap arrives in OnCommand as STN_CLICKED.
constexpr std::uint32_t kLink = plat::WS_VISIBLE | plat::SS_NOTIFY;

// Every item is given at the origin, with only its size set here.
const plat::DialogItem kItems[] = {
    {ControlKind::Static, CAboutContect::kIdIntro, kContactIntro, {0, 0, 220, 36}, kShown},
    {ControlKind::Static, CAboutContect::kIdForumLabel, kContactForumLabel, {0, 0, 56, 20}, kShown},
    {ControlKind::Static, CAboutContect::kIdForum, kContactForum, {0, 0, 160, 20}, kLink},
    {ControlKind::Static, CAboutContect::kIdMailLabel, kContactMailLabel, {0, 0, 56, 20}, kShown},
    {ControlKind::Static, CAboutContect::kIdMail, kContactMail, {0, 0, 160, 20}, kLink},
    {ControlKind::Static, CAboutContect::kIdChannels, kContactChannels, {0, 0, 220, 52}, kShown},
    {ControlKind::Static, CAboutContect::kIdHome, kContactHome, {0, 0, 160, 20}, kLink},
    {ControlKind::Static, CAboutContect::kIdBusiness, kContactBusiness, {0, 0, 220, 20}, kShown},
};

}  // namespace

CAboutContect::CAboutContect() {
  SetTitle(u"联系");
  SetTemplate(kItems);
}

bool CAboutContect::OnInitDialog() {
  for (int id : {kIdForum, kIdMail, kIdHome}) CAboutLinks::Style(GetItem<plat::StaticText>(id));
  // OnSize lays the page out only once this flag is set, so no layout runs before the links are
  // styled.
  ready_ = true;
  Relayout();
  CreateSoftKeys({u"确定", 8265, nullptr}, {u"取消", 8272, nullptr});
  return true;
}

void CAboutContect::Relayout() { LayoutDialog(kLayoutAboutContect, 0, GetHwnd()); }

void CAboutContect::OnSize(int, int) {
  if (ready_) Relayout();
}

bool CAboutContect::OnCommand(int id, int code, plat::Hwnd control) {
  switch (id) {
    case kIdForum:
    case kIdHome:
    case kIdMail:
      // Any other notification from a link is still consumed. The address opened is the control's
      // current text, so changing a label's text changes its target.
      if (code == plat::STN_CLICKED)
        CAboutLinks::Open(id == kIdMail ? kMailPrefix : kWebPrefix, plat::GetWindowText(control));
      return true;
    case 8265: OnOK(); return true;
    case 8272: OnCancel(); return true;
    default: return plat::PropertyPage::OnCommand(id, code, control);
  }
}

plat::LResult CAboutContect::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  if (message == kMsgVScroll) {
    HandleVScroll(plat::LowWord(wParam), plat::HighWord(wParam), GetHwnd());
    return 0;
  }
  return plat::PropertyPage::HandleMessage(message, wParam, lParam);
}
