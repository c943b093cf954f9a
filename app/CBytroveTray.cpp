// The tray icon and its popup menu (menu resource 152), which the tray
// icon's tap and the Today item's tap-and-hold bring up.
#include "app/CBytrove.h"
#include "app/FrameIds.h"
#include "platform/shell/Tray.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

namespace {

using plat::MF_END;
using plat::MF_POPUP;
using plat::MF_STRING;

// The tray menu: the connections (disconnect all and a placeholder that
// the fill replaces), the bookmarks (a placeholder the menu is built
// without) and "最大化".
const plat::MenuTemplateItem kTrayMenuTemplate[] = {
    {MF_POPUP, 0, u"Bytrove"},
    {MF_POPUP, 0, u"连接"},
    {MF_STRING, frame::kCmdDisconnectAll, u"全部断开(&A)"},
    {MF_STRING | MF_END, frame::kCmdToggleConnection, u"(无连接)"},
    {MF_POPUP, 0, u"书签"},
    {MF_STRING | MF_END, frame::kCmdBookmarkPlaceholder, u"(无书签)"},
    {MF_STRING | MF_END, frame::kCmdShowSheet, u"最大化"},
};

const plat::ResourceEntry kTrayResources[] = {
    {plat::ResourceKind::Menu, frame::kTrayMenu, kTrayMenuTemplate, std::size(kTrayMenuTemplate)},
};
plat::ResourceRegistration g_trayResources(kTrayResources);

}  // namespace

bool CBytrove::AddTrayIcon() {
  if (trayShown_) return true;
  // The tray shows small icons; the large picture is scaled to that size.
  plat::Image* icon = plat::LoadIcon(plat::GetModuleHandle(), frame::kIconLarge,
                                     plat::GetSystemMetrics(plat::SM_CXSMICON), plat::GetSystemMetrics(plat::SM_CYSMICON));
  plat::NotifyIconData data;
  data.hwnd = GetHwnd();
  data.id = frame::kIconLarge;
  data.flags = plat::NIF_MESSAGE | plat::NIF_ICON | plat::NIF_TIP;
  data.callbackMessage = frame::kMsgTodayMenu;
  data.icon = icon;
  data.tip = u"Bytrove";
  trayShown_ = plat::ShellNotifyIcon(plat::NIM_ADD, data);
  if (icon) plat::DestroyIcon(icon);  // the shell keeps its own copy
  return trayShown_;
}

void CBytrove::RemoveTrayIcon() {
  if (!trayShown_) return;
  plat::NotifyIconData data;
  data.hwnd = GetHwnd();
  data.id = frame::kIconLarge;
  plat::ShellNotifyIcon(plat::NIM_DELETE, data);
  trayShown_ = false;
}

void CBytrove::ShowTrayMenu(plat::WParam wParam, plat::LParam lParam) {
  std::uint32_t align = 0;
  int x = 0, y = 0;
  if (lParam == plat::WM_LBUTTONDOWN) {  // a tap on the tray icon
    plat::Rect desktop;
    plat::GetWindowRect(plat::GetDesktopWindow(), desktop);
    align = plat::TPM_RIGHTALIGN | plat::TPM_BOTTOMALIGN;
    x = desktop.right;
    y = desktop.bottom;
  } else if (lParam == 0) {  // the Today item's tap-and-hold
    align = plat::TPM_LEFTALIGN | plat::TPM_TOPALIGN;
    x = TodayMenuX(static_cast<std::uint32_t>(wParam));
    y = TodayMenuY(static_cast<std::uint32_t>(wParam));
  } else {
    return;  // other mouse messages of the tray icon
  }

  plat::HMenu loaded = plat::LoadMenu(plat::GetModuleHandle(), frame::kTrayMenu);
  plat::HMenu menu = plat::GetSubMenu(loaded, 0);
  if (!menu) {
    plat::DestroyMenu(loaded);
    return;
  }
  plat::DeleteMenu(menu, frame::kCmdBookmarkPlaceholder, plat::MF_BYCOMMAND);
  plat::DeleteMenu(menu, 1, plat::MF_BYPOSITION);
  plat::HMenu bookmarks = plat::CreatePopupMenu();
  if (Request(frame::kFillBookmarkMenu, reinterpret_cast<plat::LParam>(bookmarks)) &&
      plat::GetMenuItemCount(bookmarks) > 0 &&
      plat::InsertMenu(menu, 1, plat::MF_BYPOSITION | plat::MF_POPUP, reinterpret_cast<std::uintptr_t>(bookmarks),
                       u"书签")) {
    bookmarks = nullptr;  // the menu owns it now
  }
  if (bookmarks) plat::DestroyMenu(bookmarks);
  plat::SendMessage(GetHwnd(), frame::kMsgRequest, frame::kFillToggleMenu,
                    reinterpret_cast<plat::LParam>(plat::GetSubMenu(menu, 0)));
  TrackTrayMenu(menu, align, x, y);
  plat::DestroyMenu(loaded);
}

std::uint32_t CBytrove::TrackTrayMenu(plat::HMenu menu, std::uint32_t flags, int x, int y) {
  return plat::TrackPopupMenu(menu, flags, x, y, GetHwnd());
}
