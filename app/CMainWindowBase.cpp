/*
 * Shared behaviour of the main sheet's pages. On dialog init it registers the page resources,
 * splits the page menu into the "查看" and "菜单" soft-key popups, lets the subclass add its controls,
 * and then places them from the anchor table. Program-wide commands are passed to the sheet
 * window. Service requests also go through the sheet, by way of Request, which sends kMsgRequest
 * with the request kind in wParam. The "查看" popup is refilled from those requests each time
 * WM_INITMENUPOPUP reports it opening. Refresh runs on activation and after Reload, and subclasses
 * supply what it shows.
 */
#include "app/CMainWindowBase.h"

#include "app/CMainWindowIds.h"
#include "app/CMainWindowResources.h"
#include "app/FrameIds.h"
#include "config/DisplayTemplate.h"
#include "platform/base/Text.h"
#include "platform/controls/PropertySheet.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogScroll.h"

namespace {

// RebuildViewMenu uses this first item's text to recognise the "查看" popup; any other popup opening
// under the page is left alone.
constexpr char16_t kViewFirstItem[] = u"连接";

// The range is half-open: with first 100 and count 10, ids 100 to 109 match and 110 does not.
bool InRange(int id, int first, int count) { return id >= first && id < first + count; }

// Commands the page hands to the sheet, which passes them to the frame.
bool ForSheet(int id) {
  using namespace frame;
  // There are two id blocks: connection pages take kCommandRange ids from kCmdConnectionPage, and
  // bookmarks take twice that many from kCmdBookmark. The ids from kCmdPlanEditor to kCmdAbout
  // count inclusively.
  return InRange(id, kCmdConnectionPage, kCommandRange) || InRange(id, kCmdBookmark, 2 * kCommandRange) ||
         id == kCmdDisconnectAll || (id >= kCmdPlanEditor && id <= kCmdAbout) || id == kCmdQuit ||
         id == kCmdReport;
}

// Inserts the popup at the end of the menu under the title when it has
// items; otherwise it is thrown away.
void AppendWhenFilled(plat::HMenu menu, plat::HMenu popup, std::u16string_view title) {
  // An empty popup is never inserted, so the menu gets no heading that opens onto nothing. When
  // appending fails, the popup is destroyed as well, so the caller never has to free it.
  if (plat::GetMenuItemCount(popup) > 0 &&
      plat::AppendMenu(menu, plat::MF_POPUP, reinterpret_cast<std::uintptr_t>(popup), title))
    return;
  plat::DestroyMenu(popup);
}

}  // namespace

bool SameMainItem(const MainShowItem& a, const MainShowItem& b) {
  return a.type == b.type && plat::EqualsNoCase(a.id, b.id);
}

CMainWindowBase::CMainWindowBase(const AnchorEntry* layout) : layout_(layout) {}

CMainWindowBase::~CMainWindowBase() = default;

bool CMainWindowBase::SetItem(const MainShowItem& item) {
  item_ = item;
  return true;
}

void CMainWindowBase::Reload() { Refresh(); }

// The menu bar and the subclass's controls must exist before Layout runs, because Layout places
// whatever controls exist at that moment.
bool CMainWindowBase::OnInitDialog() {
  RegisterMainWindowResources();
  CreateMenuBar();
  CreateControls();
  Layout();
  return true;
}

void CMainWindowBase::CreateMenuBar() {
  // Popup 0 of the page menu becomes "查看" and popup 1 becomes "菜单".
  plat::HMenu loaded = plat::LoadMenu(plat::GetModuleHandle(), mainwnd::kPageMenu);
  viewMenu_ = plat::GetSubMenu(loaded, 0);
  mainMenu_ = plat::GetSubMenu(loaded, 1);
  // The bar owns the two popups from here on.
  plat::RemoveMenu(loaded, 1, plat::MF_BYPOSITION);
  plat::RemoveMenu(loaded, 0, plat::MF_BYPOSITION);
  plat::DestroyMenu(loaded);
  // If the soft keys cannot be made, the popups have no owner. They are freed here, and ViewMenu
  // and MainMenu then report null.
  if (!CreateSoftKeys({u"查看", 0, viewMenu_}, {u"菜单", 0, mainMenu_})) {
    plat::DestroyMenu(viewMenu_);
    plat::DestroyMenu(mainMenu_);
    viewMenu_ = mainMenu_ = nullptr;
  }
}

void CMainWindowBase::RebuildViewMenu(plat::HMenu popup) {
  // A null popup, or a popup whose first item is not kViewFirstItem, returns at once. Otherwise
  // the frame fills the first submenu, the connections list, in place.
  if (!popup || plat::GetMenuString(popup, 0, plat::MF_BYPOSITION) != kViewFirstItem) return;
  Request(frame::kFillPageMenu, reinterpret_cast<plat::LParam>(plat::GetSubMenu(popup, 0)));
  // Everything after the connections is made anew on every opening, so the
  // popup reads the same however often it opens.
  while (plat::GetMenuItemCount(popup) > 1) plat::DeleteMenu(popup, 1, plat::MF_BYPOSITION);
  // Plans and bookmarks go into fresh popups, which AppendWhenFilled either adopts into the view
  // menu or destroys.
  plat::HMenu plans = plat::CreatePopupMenu();
  Request(frame::kFillPlanMenu, reinterpret_cast<plat::LParam>(plans));
  AppendWhenFilled(popup, plans, u"资费");
  // Bookmarks are offered only while a model is set.
  if (model_) {
    plat::HMenu bookmarks = plat::CreatePopupMenu();
    Request(frame::kFillBookmarkMenu, reinterpret_cast<plat::LParam>(bookmarks));
    AppendWhenFilled(popup, bookmarks, u"书签");
  }
  // The report item is always last, after the optional plans and bookmarks. Its command reaches
  // the frame because ForSheet accepts kCmdReport.
  plat::AppendMenu(popup, plat::MF_STRING, frame::kCmdReport, u"报表");
}

bool CMainWindowBase::OnSetActive() {
  Refresh();
  return true;
}

// Sheet-bound commands return true even when there is no sheet window, so they never reach
// PropertyPage's handler.
bool CMainWindowBase::OnCommand(int id, int code, plat::Hwnd control) {
  plat::PropertySheet* sheet = GetSheet();
  if (ForSheet(id)) {
    if (sheet && sheet->GetHwnd())
      plat::SendMessage(sheet->GetHwnd(), plat::WM_COMMAND, plat::MakeWParam(id, code),
                        static_cast<plat::LParam>(control));
    return true;
  }
  if (id == frame::kCmdHideSheet) {  // "最小化": the sheet's OK, which hides it
    if (sheet && sheet->GetHwnd())
      plat::SendMessage(sheet->GetHwnd(), plat::WM_COMMAND, plat::MakeWParam(plat::IDOK, 0), 0);
    return true;
  }
  return PropertyPage::OnCommand(id, code, control);
}

plat::LResult CMainWindowBase::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  switch (message) {
    // wParam carries the popup handle. Every popup opening under the page passes through here, and
    // RebuildViewMenu picks out the "查看" one.
    case plat::WM_INITMENUPOPUP:
      RebuildViewMenu(reinterpret_cast<plat::HMenu>(wParam));
      return 0;
    case plat::WM_VSCROLL:
      // The high word is the thumb position, read as a signed 16-bit value; the low word is the
      // scroll request code.
      if (GetHwnd()) HandleVScroll(plat::LowWord(wParam), static_cast<std::int16_t>(plat::HighWord(wParam)), GetHwnd());
      return 0;
    // The key is wrapped in a Msg for the anchor-table navigation. Only keys that the navigation
    // does not handle go on to PropertyPage.
    case plat::WM_KEYDOWN: {
      plat::Msg msg;
      msg.hwnd = GetHwnd();
      msg.message = message;
      msg.wParam = wParam;
      msg.lParam = lParam;
      if (GetHwnd() && HandleNavigationKey(layout_, msg, GetHwnd())) return 0;
      break;
    }
    default:
      break;
  }
  return PropertyPage::HandleMessage(message, wParam, lParam);
}

void CMainWindowBase::OnSize(int, int) { Layout(); }

void CMainWindowBase::OnDestroy() {
  // The menu bar goes with the window, and its popups with it.
  viewMenu_ = mainMenu_ = nullptr;
  PropertyPage::OnDestroy();
}

// Without a window or an anchor table there is nothing to place.
void CMainWindowBase::Layout() {
  if (GetHwnd() && layout_) LayoutDialog(layout_, 0, GetHwnd());
}

void CMainWindowBase::OnPaint(plat::Painter& p, const plat::Rect&) { PaintDialogScrollBar(GetHwnd(), p); }

bool CMainWindowBase::SetControlText(int id, std::u16string_view text) {
  plat::Hwnd control = GetDlgItem(id);
  // This also returns false when no control has this id.
  if (!control || plat::GetWindowText(control) == text) return false;
  plat::SetWindowText(control, text);
  // The repaint is requested without erasing the background.
  plat::InvalidateRect(control, nullptr, false);
  return true;
}

std::u16string CMainWindowBase::ExpandFigures(std::u16string_view text) {
  return model_ ? Expand(text, *model_) : std::u16string();
}

// Returns 0 when there is no sheet window. Callers therefore read 0 the same way as a refused
// request; the dial button, for example, then shows "拨号连接" again.
plat::LResult CMainWindowBase::Request(int kind, plat::LParam argument) {
  plat::PropertySheet* sheet = GetSheet();
  if (!sheet || !sheet->GetHwnd()) return 0;
  return plat::SendMessage(sheet->GetHwnd(), frame::kMsgRequest, static_cast<plat::WParam>(kind), argument);
}
