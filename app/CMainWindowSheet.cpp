/*
 * Keeps the main sheet's pages in step with the settings' page list. RebuildPages and ShowItem
 * make pages through CanShow and MakePage and own them in pages_. Retire takes pages out by moving
 * them to retired_, and they are deleted on a posted message once the current handling is over.
 * The first welcome page stands in whenever no other page exists, so swapping pages never leaves
 * the sheet empty. Commands that concern the whole program, and the Today and request messages, go
 * on to the frame window given to Create; without Attach there is no model, so no page is ever
 * made.
 */
#include "app/CMainWindowSheet.h"

#include <utility>

#include "app/CMainWindowEntry.h"
#include "app/CMainWindowResolution.h"
#include "app/CMainWindowResources.h"
#include "app/FrameIds.h"
#include "config/SettingsRecord.h"
#include "monitor/CDataCenter.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "tariff/PlanStore.h"

namespace {

constexpr char16_t kCaption[] = u"Bytrove";
// To the sheet itself: delete the pages taken out of it.
constexpr std::uint32_t kMsgReleasePages = plat::WM_APP + 0x102;

// Half-open range: InRange(4360, 4352, 256) is true, since 4360 lies in [4352, 4608).
bool InRange(int id, int first, int count) { return id >= first && id < first + count; }

// Commands the frame carries out.
bool ForFrame(int id) {
  using namespace frame;
  // The bookmark range is taken twice over, so it also covers the plan-page commands 5120 to 5375;
  // the toggle range 4608 to 4863, quit and hide-sheet are not in the list.
  return InRange(id, kCmdConnectionPage, kCommandRange) || InRange(id, kCmdBookmark, 2 * kCommandRange) ||
         id == kCmdDisconnectAll || (id >= kCmdShowSheet && id <= kCmdAbout) || id == kCmdReport;
}

// The tab of an item: its display name, or its name when it has none.
const std::u16string& TabText(const MainShowItem& item) { return item.name.empty() ? item.id : item.name; }

}  // namespace

CMainWindowSheet::CMainWindowSheet() { SetTitle(kCaption); }

CMainWindowSheet::~CMainWindowSheet() {
  // The window (and with it every page's window) goes first, so taking the
  // pages out activates none of them.
  if (GetHwnd()) Destroy();
  // The owned pages are deleted only after the window is gone, so no window still refers to them.
  pages_.clear();
  retired_.clear();
}

// Welcome pages are added only to an empty sheet, so a second Attach adds no duplicates; pages
// that already exist get the new model too.
void CMainWindowSheet::Attach(CDataCenter* model) {
  model_ = model;
  for (CMainWindowWelcome& w : welcome_) w.SetModel(model);
  for (auto& p : pages_) p->SetModel(model);
  if (GetPageCount() == 0) {
    AddPage(&welcome_[0]);
    AddPage(&welcome_[1]);
  }
}

bool CMainWindowSheet::Create(plat::Hwnd frame) {
  // An existing window is kept as it is, and its pages are not rebuilt.
  if (GetHwnd()) return true;
  // Registered before the sheet and its pages load any resource.
  RegisterMainWindowResources();
  frame_ = frame;
  if (!CreateSheet(frame)) return false;
  RebuildPages();
  return true;
}

CMainWindowBase* CMainWindowSheet::GetMainPage(int index) const {
  // Null for any page that is not a CMainWindowBase.
  return dynamic_cast<CMainWindowBase*>(GetPage(index));
}

CMainWindowBase* CMainWindowSheet::GetActiveMainPage() const { return GetMainPage(GetActiveIndex()); }

bool CMainWindowSheet::IsHeapPage(const plat::PropertyPage* page) const {
  // Linear search of the owned pages; welcome pages and retired pages give false.
  for (const auto& p : pages_)
    if (p.get() == page) return true;
  return false;
}

// A connection item needs the model to know its name. A plan item needs, under the model's lock, a
// case-insensitive last match among the plans with at least one non-empty connection slot the
// model knows. Any other item type is refused.
bool CMainWindowSheet::CanShow(const MainShowItem& item) {
  if (!model_ || item.id.empty()) return false;
  if (item.type == kItemConnection) return model_->HasConnection(item.id.c_str()) != 0;
  if (item.type != kItemPlan) return false;
  bool tracked = false;
  model_->Lock();
  if (PlanStore* plans = model_->Plans()) {
    const int index = plans->FindLastNoCase(item.id);
    const TariffPlan plan = plans->GetByIndex(index);
    for (const auto& slot : plan.Connection) {
      const std::u16string name(PlanText(slot));
      if (index >= 0 && !name.empty() && model_->HasConnection(name.c_str())) tracked = true;
    }
  }
  model_->Unlock();
  return tracked;
}

// The page type follows the item type; after CanShow, anything that is not a connection is a plan.
// A page whose SetItem fails is deleted on return.
std::unique_ptr<CMainWindowBase> CMainWindowSheet::MakePage(const MainShowItem& item) {
  if (!CanShow(item)) return nullptr;
  std::unique_ptr<CMainWindowBase> page;
  if (item.type == kItemConnection)
    page = std::make_unique<CMainWindowEntry>();
  else
    page = std::make_unique<CMainWindowResolution>();
  page->SetModel(model_);
  if (!page->SetItem(item)) return nullptr;
  page->Reload();
  return page;
}

void CMainWindowSheet::AddHeapPage(std::unique_ptr<CMainWindowBase> page, int index) {
  const MainShowItem item = page->Item();
  // Ownership moves to pages_ only when the insert succeeds; otherwise the page is deleted as the
  // pointer leaves scope.
  if (InsertPage(index, page.get(), TabText(item))) pages_.push_back(std::move(page));
}

void CMainWindowSheet::Retire(plat::PropertyPage* page) {
  for (auto it = pages_.begin(); it != pages_.end(); ++it) {
    if (it->get() != page) continue;
    retired_.push_back(std::move(*it));
    pages_.erase(it);
    break;
  }
  // Without a window no posted message would arrive, so retired pages are freed at once.
  if (GetHwnd())
    plat::PostMessage(GetHwnd(), kMsgReleasePages, 0, 0);
  else
    ReleaseRetired();
}

void CMainWindowSheet::ReleaseRetired() { retired_.clear(); }

void CMainWindowSheet::RebuildPages() {
  // The placeholder first, and current, so that taking the others out
  // brings none of them up.
  if (GetPageIndex(&welcome_[0]) < 0) InsertPage(0, &welcome_[0]);
  SetActivePage(&welcome_[0]);
  // With the placeholder at index 0 the loop removes index 1 again and again: [welcome, A, B]
  // loses A, then B.
  while (GetPageCount() > 1) {
    plat::PropertyPage* page = GetPage(GetPage(0) == &welcome_[0] ? 1 : 0);
    RemovePage(page);
    // The second welcome page is only removed; heap pages are retired.
    if (IsHeapPage(page)) Retire(page);
  }
  // Without a model only the placeholder remains.
  if (!model_) return;
  MainShowList items;
  SettingsRecord settings;
  settings.mainShow = &items;
  // Only the page list is asked for, through the record's pointer.
  model_->GetSettings(settings);
  for (const MainShowItem& item : items) {
    if (item.type != kItemConnection && item.type != kItemPlan) continue;
    if (auto page = MakePage(item)) AddHeapPage(std::move(page), GetPageCount());
  }
  // The placeholder leaves once a real page exists; if none was made it stays as the only page.
  if (GetPageCount() > 1) RemovePage(&welcome_[0]);
}

bool CMainWindowSheet::ShowItem(const MainShowItem& item) {
  // An owned page already showing the same item is simply activated.
  for (int i = 0; i < GetPageCount(); ++i)
    if (CMainWindowBase* page = GetMainPage(i); page && IsHeapPage(page) && SameMainItem(page->Item(), item))
      return SetActivePage(i);
  // Checked before the active page gives way, so that an item that cannot
  // be shown costs no page.
  if (!CanShow(item)) return false;
  CMainWindowBase* active = GetActiveMainPage();
  const int index = GetActiveIndex();
  // An active owned page of the same type is re-pointed, reloaded and renamed, with no new page; a
  // welcome page is never reused this way.
  if (active && IsHeapPage(active) && active->Item().type == item.type) {
    if (!active->SetItem(item)) return false;
    active->Reload();
    SetPageTitle(index, TabText(item));
    return true;
  }
  std::unique_ptr<CMainWindowBase> page = MakePage(item);
  if (!page) return false;
  CMainWindowBase* made = page.get();
  // The new page takes the active one's place. Example: with C active in [A, B, C], N goes in at
  // 2, giving [A, B, N, C], and removing C leaves [A, B, N]. With no active page, N goes at the
  // end.
  const int at = index < 0 ? GetPageCount() : index;
  AddHeapPage(std::move(page), at);
  // A failed insert has already deleted the page in AddHeapPage.
  if (GetPageIndex(made) < 0) return false;
  SetActivePage(made);
  if (active && GetPageIndex(active) >= 0) {
    RemovePage(active);
    if (IsHeapPage(active)) Retire(active);
  }
  return true;
}

void CMainWindowSheet::Refresh() {
  if (!GetHwnd() || !plat::IsWindowVisible(GetHwnd())) return;
  if (CMainWindowBase* page = GetActiveMainPage()) page->Refresh();
}

bool CMainWindowSheet::OnCommand(int id, int code, plat::Hwnd control) {
  if (ForFrame(id)) {
    // Sent, not posted, so the frame finishes the command before the sheet returns; the command
    // counts as handled even without a frame.
    if (frame_)
      plat::SendMessage(frame_, plat::WM_COMMAND, plat::MakeWParam(id, code), static_cast<plat::LParam>(control));
    return true;
  }
  if (id == frame::kCmdQuit) {
    // The frame asks whether to quit once this command is done with.
    if (frame_) plat::PostMessage(frame_, plat::WM_CLOSE, 0, 0);
    return true;
  }
  return PropertySheet::OnCommand(id, code, control);
}

void CMainWindowSheet::OnOK() {
  if (GetHwnd()) plat::ShowWindow(GetHwnd(), plat::SW_HIDE);
}

void CMainWindowSheet::OnCancel() {
  if (GetHwnd()) plat::ShowWindow(GetHwnd(), plat::SW_HIDE);
}

plat::LResult CMainWindowSheet::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  switch (message) {
    case frame::kMsgTodayMenu:
    case frame::kMsgTodaySync:
    case frame::kMsgRequest:
      // The frame's result is returned; without a frame the result is 0.
      return frame_ ? plat::SendMessage(frame_, message, wParam, lParam) : 0;
    case plat::WM_SHOWWINDOW:
      // The monitor reports moving figures only while they are seen.
      if (model_) model_->SetFiguresShown(wParam != 0);
      return PropertySheet::HandleMessage(message, wParam, lParam);
    case kMsgReleasePages:
      ReleaseRetired();
      return 0;
    case plat::WM_MOVE: {
      // The base handles the move first, then the active page refreshes.
      plat::LResult result = PropertySheet::HandleMessage(message, wParam, lParam);
      if (CMainWindowBase* page = GetActiveMainPage()) page->Refresh();
      return result;
    }
    default:
      return PropertySheet::HandleMessage(message, wParam, lParam);
  }
}
