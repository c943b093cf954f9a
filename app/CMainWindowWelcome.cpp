/*
 * Builds the welcome page from a two-item template of centred static text and adds a picture sized
 * to the welcome bitmap. The second item is styled as a blue, underlined link, and a click on it
 * opens the item's text through the shell.
 */
#include "app/CMainWindowWelcome.h"

#include <string>

#include "app/CMainWindowIds.h"
#include "platform/controls/Notifications.h"
#include "platform/controls/StaticText.h"
#include "platform/shell/ShellExecute.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "ui/layout/DialogTables.h"

namespace {

using plat::ControlKind;
using plat::WS_VISIBLE;

// The link opens at most this much of its text.
constexpr std::size_t kLinkLimit = 100;

const plat::DialogItem kWelcomeItems[] = {
    {ControlKind::Static, mainwnd::kWelcomeText, u"欢迎使用Bytrove！\n请在“系统设置”中选择要在主窗口显示的连接或资费。",
     {0, 0, 200, 48}, WS_VISIBLE | plat::SS_CENTER},
    {ControlKind::Static, mainwnd::kWelcomeLink, CMainWindowWelcome::kAddress, {0, 0, 200, 18},
     WS_VISIBLE | plat::SS_CENTER | plat::SS_NOTIFY},
};

}  // namespace

CMainWindowWelcome::CMainWindowWelcome() : CMainWindowBase(kLayoutMainWindowWelcome) {
  SetTitle(u"欢迎");
  SetTemplate(kWelcomeItems);
}

CMainWindowWelcome::~CMainWindowWelcome() {
  if (GetHwnd()) Destroy();  // the picture goes before its image
  plat::DeleteBitmap(bitmap_);
}

void CMainWindowWelcome::CreateControls() {
  // Loaded once and kept when the page's window is made again; if it is missing, the picture falls
  // back to 96 by 64 scaled for the screen's DPI.
  if (!bitmap_) bitmap_ = plat::LoadDpiBitmap(plat::GetModuleHandle(), mainwnd::kBitmapWelcome);
  int w = bitmap_ ? bitmap_->Width() : plat::ScaleForDpi(96);
  int h = bitmap_ ? bitmap_->Height() : plat::ScaleForDpi(64);
  picture_.CreateControl(GetHwnd(), mainwnd::kWelcomePicture, {0, 0, w, h}, WS_VISIBLE);
  picture_.SetImage(bitmap_);
  if (auto* link = GetItem<plat::StaticText>(mainwnd::kWelcomeLink)) {
    link->SetTextColor(plat::Rgb(0, 0, 255));
    plat::Font f = plat::GetSystemFont();
    f.underline = true;
    link->SetFont(f);
  }
}

bool CMainWindowWelcome::OnCommand(int id, int code, plat::Hwnd control) {
  if (id == mainwnd::kWelcomeLink && code == plat::STN_CLICKED) {
    OpenLink();
    return true;
  }
  return CMainWindowBase::OnCommand(id, code, control);
}

void CMainWindowWelcome::OpenLink() {
  // The address is read from the control's text rather than from kAddress and cut to 100
  // characters; empty text opens nothing.
  std::u16string address = plat::GetWindowText(GetDlgItem(mainwnd::kWelcomeLink));
  if (address.size() > kLinkLimit) address.resize(kLinkLimit);
  if (!address.empty()) plat::ShellExecuteEx(address, u"");
}
