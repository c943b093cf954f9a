// The frame's service requests (message 0x0800), the connection and plan
// menus they fill, and dialling and hanging up through the dial list.
#include "app/CBytrove.h"
#include "app/ConnectionStatus.h"
#include "app/FrameIds.h"
#include "app/FrameLinks.h"
#include "config/SettingsRecord.h"
#include "monitor/CConnManager.h"
#include "monitor/CDataCenter.h"
#include "online/CVelFavourite.h"
#include "platform/base/Format.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/win/Message.h"
#include "platform/win/MessageBox.h"
#include "platform/shell/ShellExecute.h"
#include "platform/win/Menu.h"
#include "platform/win/Module.h"
#include "tariff/PlanStore.h"

namespace {

// Deletes the items of the menu's top level whose ids lie in [first, last).
void RemoveIdRange(plat::HMenu menu, std::uint32_t first, std::uint32_t last) {
  for (int i = plat::GetMenuItemCount(menu) - 1; i >= 0; --i) {
    std::uint32_t id = plat::GetMenuItemID(menu, i);
    if (id != plat::kMenuFailed && id >= first && id < last)
      plat::DeleteMenu(menu, static_cast<std::uint32_t>(i), plat::MF_BYPOSITION);
  }
}

const char16_t* NameOf(plat::LParam argument) { return reinterpret_cast<const char16_t*>(argument); }

}  // namespace

plat::LResult CBytrove::Request(int kind, plat::LParam argument) {
  using namespace frame;
  auto menu = reinterpret_cast<plat::HMenu>(argument);
  switch (kind) {
    case kFillToggleMenu: FillConnectionMenu(menu, kCmdToggleConnection, true); return 1;
    case kFillPageMenu: FillConnectionMenu(menu, kCmdConnectionPage, false); return 1;
    case kFillPlanMenu: FillPlanMenu(menu); return 1;
    case kFillBookmarkMenu: return FillBookmarkMenu(menu) >= 0 ? 1 : 0;
    case kDial: return NameOf(argument) && Dial(NameOf(argument)) ? 1 : 0;
    case kHangUp: return NameOf(argument) && HangUp(NameOf(argument)) ? 1 : 0;
    case kShowConnection: return NameOf(argument) && ShowConnectionPage(NameOf(argument)) ? 1 : 0;
    case kPlaceTitleIcon: PlaceTitleIcon(static_cast<int>(argument)); return 1;
    default: return 0;
  }
}

std::u16string CBytrove::ConnectionName(int index) {
  if (!model_ || index < 0) return {};
  char16_t name[260] = {};
  int needed = model_->GetConnectionName(index, name, 260);
  return needed > 0 && needed <= 260 ? std::u16string(name) : std::u16string();
}

bool CBytrove::IsSessionActive(int index, std::u16string* name) {
  std::u16string found = ConnectionName(index);
  if (name) *name = found;
  return !found.empty() && model_->IsSessionActive(found.c_str()) != 0;
}

int CBytrove::PlanCount() {
  if (!model_) return 0;
  model_->Lock();
  int count = model_->Plans() ? model_->Plans()->Count() : 0;
  model_->Unlock();
  return count;
}

int CBytrove::FillConnectionMenu(plat::HMenu menu, int first, bool checks) {
  if (!menu || !model_) return 0;
  RemoveIdRange(menu, first, first + frame::kCommandRange);
  model_->Lock();  // one consistent table for the whole menu
  int count = model_->GetConnectionCount();
  if (count > frame::kCommandRange) count = frame::kCommandRange;
  for (int i = 0; i < count; ++i) {
    std::u16string name;
    // A connection released a moment ago shows as going, as a tap on it
    // takes it, though the monitor may not have seen it end yet.
    bool active = IsSessionActive(i, &name) && !IsReleasing(name.c_str());
    // 'A' belongs to "全部断开(&A)", so the connections start at 'B'.
    char16_t letter = static_cast<char16_t>(u'A' + (i + 1) % 26);
    std::uint32_t flags = plat::MF_STRING | (checks && active ? plat::MF_CHECKED : 0);
    plat::AppendMenu(menu, flags, static_cast<std::uint32_t>(first + i), plat::Format(u"%s(&%c)", name, letter));
  }
  model_->Unlock();
  return count;
}

int CBytrove::FillPlanMenu(plat::HMenu menu) {
  if (!menu || !model_) return 0;
  RemoveIdRange(menu, frame::kCmdPlanPage, frame::kCmdPlanPage + frame::kCommandRange);
  model_->Lock();
  int count = model_->Plans() ? model_->Plans()->Count() : 0;
  if (count > frame::kCommandRange) count = frame::kCommandRange;
  for (int i = 0; i < count; ++i) {
    TariffPlan plan = model_->Plans()->GetByIndex(i);
    char16_t letter = static_cast<char16_t>(u'A' + i % 26);
    plat::AppendMenu(menu, plat::MF_STRING, static_cast<std::uint32_t>(frame::kCmdPlanPage + i),
                     plat::Format(u"%s(&%c)", PlanText(plan.name), letter));
  }
  model_->Unlock();
  return count;
}

// -1 when bookmarks are off; else the items added. The maker's links are
// 4864 + their id; the user's follow in a submenu "个人", numbered after the
// maker's next id.
int CBytrove::FillBookmarkMenu(plat::HMenu menu) {
  if (!menu || !model_) return -1;
  SettingsRecord settings;
  model_->GetSettings(settings);
  if (!settings.favouriteVisible) return -1;
  const std::uint32_t limit = frame::kCmdBookmark + frame::kCommandRange;  // 5120 is the plan menu's
  int added = 0;
  CVelFavourite* maker = model_->Favourites();
  if (maker) added += maker->BuildMenu(menu, frame::kCmdBookmark, limit);
  if (CVelFavourite* mine = model_->MyFavourites()) {
    const std::uint32_t base = frame::kCmdBookmark + static_cast<std::uint32_t>(maker ? maker->GetNextId() : 0);
    if (mine->AppendAsSubmenu(menu, plat::GetMenuItemCount(menu), base, u"个人", limit)) ++added;
  }
  return added;
}

// index = command - 4864: up to the maker's next id it is the maker's id,
// beyond it the user's, counted after that.
void CBytrove::OpenBookmark(int index) {
  if (!model_ || index < 0) return;
  std::int32_t id = 0;
  CVelFavourite* list = CVelFavourite::ListForCommand(model_->Favourites(), model_->MyFavourites(), index, id);
  if (!list) return;
  char16_t address[256] = {};
  std::int32_t needed = list->GetAddress(id, address, 256);
  if (needed > 0 && needed <= 256) plat::ShellExecuteEx(address, u"");
}

DialEntry* CBytrove::FindDialEntry(const char16_t* name) {
  for (auto& entry : dialList_)
    if (plat::EqualsNoCase(entry.name, name)) return &entry;
  return nullptr;
}

bool CBytrove::Dial(const char16_t* name) {
  DialEntry* entry = FindDialEntry(name);
  if (!entry) entry = &dialList_.emplace_back(name);
  CConnManager manager;
  if (entry->handle) {
    // A second tap while our own dial holds the connection up: it stays as
    // it is. Dialling anew and giving the old handle back afterwards would
    // hang up the connection just dialled, since every release does.
    if (IsConnectionUp(name)) return true;
    // The connection dropped since: its handle is stale and goes first.
    manager.Release(entry->handle);
    entry->handle = nullptr;
  }
  entry->settling = false;
  entry->handle = manager.Connect(name);
  return entry->handle != nullptr;
}

bool CBytrove::IsSettling(DialEntry& entry) {
  if (entry.settling && plat::GetTickCount() - entry.releasedAt >= SettleMs()) entry.settling = false;
  return entry.settling;
}

bool CBytrove::AnySettling() {
  bool any = false;
  for (DialEntry& entry : dialList_) any = IsSettling(entry) || any;
  return any;
}

bool CBytrove::IsReleasing(const char16_t* name) {
  DialEntry* entry = FindDialEntry(name);
  return entry && IsSettling(*entry);
}

bool CBytrove::HangUp(const char16_t* name) {
  if (HangUpQuietly(name)) return true;
  TellHangUpFailed({name});
  return false;
}

bool CBytrove::HangUpQuietly(const char16_t* name) {
  DialEntry* entry = FindDialEntry(name);
  // Released a moment ago and not yet seen gone by the monitor: asking the
  // Connection Manager for a handle now would dial it up again.
  if (entry && IsSettling(*entry)) return true;
  std::unique_ptr<DialEntry> temporary;
  if (!entry) {
    temporary = std::make_unique<DialEntry>(name);
    entry = temporary.get();
  }
  CConnManager manager;
  // Only a handle of our own can release the connection; a connection the
  // program did not dial is asked for one first.
  if (!entry->handle) entry->handle = manager.Connect(name);
  bool released = entry->handle && manager.Release(entry->handle);
  if (released) {
    entry->handle = nullptr;
    entry->settling = true;
    entry->releasedAt = plat::GetTickCount();
    StartSettling();
  }
  if (temporary) {
    DialEntry& kept = dialList_.emplace_back(std::move(temporary->name));
    kept.handle = temporary->handle;
    kept.settling = temporary->settling;
    kept.releasedAt = temporary->releasedAt;
    temporary->handle = nullptr;
  }
  return released;
}

// A connection that cannot be hung up from here (on the host, one without a
// hang-up command) would otherwise just stay up without a word.
void CBytrove::TellHangUpFailed(const std::vector<std::u16string>& names) {
  if (names.empty()) return;
  std::u16string list;
  for (const auto& name : names) list += (list.empty() ? u"" : u"\n") + name;
  plat::MessageBox(GetHwnd(), plat::Format(u"无法断开连接！\n%s", list), u"Bytrove",
                   plat::MB_OK | plat::MB_ICONINFORMATION);
}

void CBytrove::DisconnectAll() {
  if (!model_) return;
  // Every release goes out at once; none waits for the monitor (see
  // StartSettling), so the user interface keeps answering.
  std::vector<std::u16string> failed;
  for (int i = 0, count = model_->GetConnectionCount(); i < count; ++i) {
    std::u16string name;
    if (IsSessionActive(i, &name) && !HangUpQuietly(name.c_str())) failed.push_back(name);
  }
  TellHangUpFailed(failed);
}

// The Connection Manager needs a moment before the monitor sees a released
// connection go. Rather than holding the user interface thread for it, the
// released entries settle for SettleMs() (the toggle then takes them as
// idle, a second hang-up leaves them alone), and a timer refreshes the
// sheet when that time is over.
void CBytrove::StartSettling() {
  if (GetHwnd()) plat::SetTimer(GetHwnd(), kSettleTimer, SettleMs());
}

void CBytrove::OnTimer(std::uintptr_t id) {
  if (id == kAlarmTimer) {
    CheckAlarms(plat::Now(), true);
    return;
  }
  if (id != kSettleTimer) return;
  plat::KillTimer(GetHwnd(), kSettleTimer);
  RefreshMainSheet();
}
