/*
 * Keeps the pages, their tab texts and the current index in step, and drives the pages with PSN_
 * notifications sent by SendPage. Before the window exists, pages and the start index are only
 * recorded. OnInitDialog creates the tab strip, fills it and shows the start page. A switch from
 * SetActivePage or a tab first asks the current page with PSN_KILLACTIVE. ShowPage then creates
 * the new page if needed, hides the old page and its menu bar, and sends PSN_SETACTIVE.
 */
#include "platform/controls/PropertySheet.h"

#include <algorithm>

#include "platform/controls/PropertyPage.h"
#include "platform/controls/TabControl.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace plat {

namespace {
constexpr int kTabId = 0x3020;
}  // namespace

PropertySheet::PropertySheet() : tabs_(std::make_unique<TabControl>()) {}

PropertySheet::~PropertySheet() {
  // The sheet does not own its pages; clearing their back pointer stops a page destroyed later
  // from calling ForgetPage on this sheet.
  for (PropertyPage* p : pages_) p->sheet_ = nullptr;
}

// Called from a page's destructor. It only drops the entry and never destroys a window or picks a
// new current page, so losing the current page leaves active_ at -1.
void PropertySheet::ForgetPage(PropertyPage* page) {
  int i = GetPageIndex(page);
  if (i < 0) return;
  pages_.erase(pages_.begin() + i);
  tabTexts_.erase(tabTexts_.begin() + i);
  // With pages A, B, C and C current (2), forgetting A (0) moves active_ to 1, so it still names
  // C.
  if (active_ == i) active_ = -1;
  else if (active_ > i) --active_;
  if (GetHwnd() && tabs_->GetHwnd()) tabs_->DeleteItem(i);
}

bool PropertySheet::AddPage(PropertyPage* page, std::u16string_view tabText) {
  return InsertPage(GetPageCount(), page, tabText);
}

bool PropertySheet::InsertPage(int index, PropertyPage* page, std::u16string_view tabText) {
  // A page can be in only one sheet; a null page or a page already in any sheet, this one
  // included, is refused.
  if (!page || page->sheet_) return false;
  // An index out of range is clamped: -5 inserts first and 99 appends.
  index = std::clamp(index, 0, GetPageCount());
  pages_.insert(pages_.begin() + index, page);
  tabTexts_.insert(tabTexts_.begin() + index, tabText.empty() ? page->GetTitle() : std::u16string(tabText));
  page->sheet_ = this;
  // A page inserted at or before the current one shifts it: current 1 with an insert at 1 gives 2.
  // An active_ of -1 stays -1.
  if (active_ >= index) ++active_;
  if (GetHwnd()) {
    RebuildTabs();
    // A running sheet with no current page shows the new page at once, with no PSN_KILLACTIVE
    // since no page is current.
    if (active_ < 0) ShowPage(index);
  }
  return true;
}

bool PropertySheet::RemovePage(PropertyPage* page) { return RemovePage(GetPageIndex(page)); }

bool PropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  PropertyPage* page = pages_[index];
  bool wasActive = index == active_;
  // The menu bar is hidden before the erase because ShowMenuBarOf finds the page by index.
  if (wasActive) ShowMenuBarOf(index, false);
  pages_.erase(pages_.begin() + index);
  tabTexts_.erase(tabTexts_.begin() + index);
  page->sheet_ = nullptr;
  if (page->GetHwnd()) page->Destroy();
  if (wasActive) active_ = -1;
  else if (active_ > index) --active_;
  if (GetHwnd()) {
    RebuildTabs();
    // With three pages, removing the current index 2 shows index 1, and removing the current index
    // 0 shows the new index 0.
    if (wasActive && !pages_.empty()) ShowPage(std::min(index, GetPageCount() - 1));
  }
  return true;
}

PropertyPage* PropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

PropertyPage* PropertySheet::GetActivePage() const { return GetPage(active_); }

bool PropertySheet::SetActivePage(PropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

bool PropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  if (!GetHwnd()) {
    // Before the window exists, the page is only recorded as the start page, with no
    // notifications.
    start_ = index;
    return true;
  }
  if (index == active_) return true;
  // A nonzero PSN_KILLACTIVE answer (OnKillActive returning false) vetoes the switch.
  if (active_ >= 0 && SendPage(pages_[active_], PSN_KILLACTIVE) != 0) return false;
  return ShowPage(index);
}

bool PropertySheet::SetPageTitle(int index, std::u16string_view text) {
  if (index < 0 || index >= GetPageCount()) return false;
  tabTexts_[index] = std::u16string(text);
  if (tabs_->GetHwnd()) tabs_->SetItemText(index, text);
  return true;
}

void PropertySheet::SetWizard(bool wizard) {
  wizard_ = wizard;
  if (tabs_->GetHwnd()) {
    ShowWindow(tabs_->GetHwnd(), wizard ? SW_HIDE : SW_SHOW);
    Rect r;
    GetClientRect(GetHwnd(), r);
    // PageArea depends on wizard_, so the pages are laid out again at once.
    OnSize(r.Width(), r.Height());
  }
}

Rect PropertySheet::PageArea() const {
  Rect r;
  GetClientRect(GetHwnd(), r);
  if (!wizard_) r.bottom -= TabControl::StripHeight();
  return r;
}

void PropertySheet::ShowMenuBarOf(int index, bool show) {
  PropertyPage* page = GetPage(index);
  if (page && page->GetMenuBar() && IsWindow(page->GetMenuBar())) {
    ShowWindow(page->GetMenuBar(), show ? SW_SHOW : SW_HIDE);
    if (show) BringWindowToTop(page->GetMenuBar());
  }
}

bool PropertySheet::ShowPage(int index) {
  PropertyPage* page = GetPage(index);
  if (!page) return false;
  // The page's window is created on first use; if that fails, the current page stays as it was.
  if (!page->GetHwnd() && !page->CreateModeless(GetHwnd(), PageArea())) return false;
  if (PropertyPage* old = GetPage(active_); old && old != page && old->GetHwnd()) {
    ShowWindow(old->GetHwnd(), SW_HIDE);
    ShowMenuBarOf(active_, false);
  }
  active_ = index;
  Rect area = PageArea();
  MoveWindow(page->GetHwnd(), area.left, area.top, area.Width(), area.Height());
  ShowWindow(page->GetHwnd(), SW_SHOW);
  // While the sheet is hidden, the menu bar is left alone; CreateSheet or WM_SHOWWINDOW shows it
  // later.
  if (IsWindowVisible(GetHwnd())) ShowMenuBarOf(index, true);
  if (tabs_->GetHwnd()) tabs_->SetCurSel(index);
  SendPage(page, PSN_SETACTIVE);
  // The page may switch pages or leave the sheet while handling PSN_SETACTIVE, so focus goes to it
  // only if it is still current and still has a window.
  if (GetPage(active_) == page && page->GetHwnd()) page->SetInitialFocus();
  return true;
}

void PropertySheet::RebuildTabs() {
  if (!tabs_->GetHwnd()) return;
  tabs_->DeleteAllItems();
  for (int i = 0; i < GetPageCount(); ++i) tabs_->InsertItem(i, tabTexts_[i]);
  if (active_ >= 0) tabs_->SetCurSel(active_);
}

LResult PropertySheet::SendPage(PropertyPage* page, std::uint32_t code) {
  // A page without a window gets nothing, and the 0 result never counts as a veto.
  if (!page || !page->GetHwnd()) return 0;
  PsHdrNotify nm;
  nm.hdr.hwndFrom = GetHwnd();
  nm.hdr.idFrom = 0;
  nm.hdr.code = code;
  return SendMessage(page->GetHwnd(), WM_NOTIFY, 0, reinterpret_cast<LParam>(&nm));
}

bool PropertySheet::OnInitDialog() {
  Rect r;
  GetClientRect(GetHwnd(), r);
  int strip = TabControl::StripHeight();
  // The strip lies along the bottom edge and is created hidden in wizard mode.
  tabs_->CreateControl(GetHwnd(), kTabId, {0, r.bottom - strip, r.right, r.bottom}, wizard_ ? 0 : WS_VISIBLE);
  RebuildTabs();
  // start_ is not checked when set: with three pages, a start of 7 shows page 2.
  if (!pages_.empty()) ShowPage(std::clamp(start_, 0, GetPageCount() - 1));
  return false;  // the page has put the focus
}

void PropertySheet::OnSize(int cx, int cy) {
  int strip = TabControl::StripHeight();
  if (tabs_->GetHwnd()) MoveWindow(tabs_->GetHwnd(), 0, cy - strip, cx, strip);
  Rect area = PageArea();
  for (PropertyPage* p : pages_)
    if (p->GetHwnd()) MoveWindow(p->GetHwnd(), area.left, area.top, area.Width(), area.Height());
}

LResult PropertySheet::OnNotify(int, NmHdr& hdr) {
  if (hdr.hwndFrom != tabs_->GetHwnd()) return 0;
  // Returning 1 keeps the old tab when the current page refuses to be left.
  if (hdr.code == TCN_SELCHANGING) return active_ >= 0 && SendPage(pages_[active_], PSN_KILLACTIVE) != 0 ? 1 : 0;
  if (hdr.code == TCN_SELCHANGE) ShowPage(tabs_->GetCurSel());
  return 0;
}

bool PropertySheet::CreateSheet(Hwnd owner) {
  if (!CreateDialogWindow(owner, DialogArea(), WS_POPUP)) return false;
  ShowWindow(GetHwnd(), SW_SHOW);
  BringWindowToTop(GetHwnd());
  // ShowPage skipped the menu bar while the sheet was still hidden during OnInitDialog, so it is
  // shown here.
  ShowMenuBarOf(active_, true);
  return true;
}

bool PropertySheet::PressOK() {
  if (!GetHwnd()) return false;
  if (active_ >= 0 && SendPage(pages_[active_], PSN_KILLACTIVE) != 0) return false;
  // The walk goes over a copy, and GetPageIndex skips any page removed by an earlier page's
  // PSN_APPLY.
  std::vector<PropertyPage*> pages = pages_;  // a page may leave while applying
  for (PropertyPage* p : pages)
    if (GetPageIndex(p) >= 0 && p->WasShown()) SendPage(p, PSN_APPLY);
  EndDialog(IDOK);
  return true;
}

bool PropertySheet::PressCancel() {
  if (!GetHwnd()) return false;
  // Only the current page is asked; a nonzero answer keeps the sheet open and sends no PSN_RESET.
  if (active_ >= 0 && SendPage(pages_[active_], PSN_QUERYCANCEL) != 0) return false;
  std::vector<PropertyPage*> pages = pages_;
  for (PropertyPage* p : pages)
    if (GetPageIndex(p) >= 0 && p->WasShown()) SendPage(p, PSN_RESET);
  EndDialog(IDCANCEL);
  return true;
}

LResult PropertySheet::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
  // The current page's menu bar follows the sheet's own visibility.
  if (message == WM_SHOWWINDOW) ShowMenuBarOf(active_, wParam != 0);
  return Dialog::HandleMessage(message, wParam, lParam);
}

}  // namespace plat
