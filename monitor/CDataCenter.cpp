/*
 * Implements the model's operations as thin wrappers: each takes the re-entrant lock for its whole
 * run, finds the connection's record by name and forwards to CConnStat or to the settings base.
 * Records live in a std::list, so a pointer that Find returns stays valid while other records are
 * added, until RemoveAllConnections clears the table. Rounding units are read from the settings at
 * the moment a session is resumed or closed, so a change made mid-session applies at its end.
 * Every record reaches the one notice sink through a pointer to notices_.
 */
#include "monitor/CDataCenter.h"

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/base/Time.h"

// The plans and the bookmark lists join as soon as their folders have them.
#if __has_include("tariff/PlanStore.h")
#include "tariff/PlanStore.h"
// Each macro is defined only when its header is found, so the #ifdef blocks below create, open and
// delete that member only then; otherwise its pointer stays null.
#define BYTROVE_MODEL_HAS_PLANS 1
#endif
#if __has_include("online/CVelFavourite.h")
#include "online/CVelFavourite.h"
#define BYTROVE_MODEL_HAS_FAVOURITES 1
#endif

CDataCenter::CDataCenter(const char16_t* programDir, std::uint32_t owner, const char16_t* exePath)
    : CSettings(programDir, exePath), owner_(owner) {
#ifdef BYTROVE_MODEL_HAS_FAVOURITES
  favourites_ = new CVelFavourite;
  myFavourites_ = new CVelFavourite;
#endif
#ifdef BYTROVE_MODEL_HAS_PLANS
  plans_ = new PlanStore;
  plans_->Open(ProgramDir().c_str());
#endif
#ifdef BYTROVE_MODEL_HAS_FAVOURITES
  // The bookmark files are loaded only after both lists exist and the plans are opened; the file
  // names are appended straight onto ProgramDir().
  favourites_->Open((ProgramDir() + u"Favourite.xml").c_str());
  myFavourites_->Open((ProgramDir() + u"MyFavourite.xml").c_str());
#endif
  lock_.emplace();
}

CDataCenter::~CDataCenter() {
  lock_.reset();
#ifdef BYTROVE_MODEL_HAS_PLANS
  delete plans_;
#endif
  connections_.clear();
#ifdef BYTROVE_MODEL_HAS_FAVOURITES
  delete myFavourites_;
  delete favourites_;
#endif
}

// Linear scan comparing without letter case; AddConnection refuses duplicates, so at most one
// record matches. Callers already hold the lock, and the re-entrant lock lets a locked wrapper
// call this without a second entry mattering.
CConnStat* CDataCenter::Find(const char16_t* name) {
  if (!name) return nullptr;
  for (CConnStat& stat : connections_)
    if (plat::EqualsNoCase(stat.name, name)) return &stat;
  return nullptr;
}

std::u16string CDataCenter::HistoryDir() const {
  std::u16string dir = WorkDir();
  // A work directory typed without its final separator still keeps the
  // history files inside it.
  if (!dir.empty() && dir.back() != u'\\') dir += u'\\';
  return dir;
}

void CDataCenter::RoundingUnits(std::uint32_t& flowUnit, std::uint32_t& timeUnit) {
  SettingsRecord r;
  // The base version is called directly: the caller already holds the lock.
  CSettings::GetSettings(r);
  // A unit counts only when its switch is on; a unit that is not positive
  // rounds nothing.
  flowUnit = r.flowIntelVisible && r.flowIntel > 0 ? static_cast<std::uint32_t>(r.flowIntel) : 0;
  timeUnit = r.onlineIntelVisible && r.onlineIntel > 0 ? static_cast<std::uint32_t>(r.onlineIntel) : 0;
}

int CDataCenter::GetConnectionCount() {
  plat::ScopedLock hold(*lock_);
  return static_cast<int>(connections_.size());
}

void CDataCenter::RemoveAllConnections() {
  plat::ScopedLock hold(*lock_);
  connections_.clear();
}

int CDataCenter::AddConnection(const char16_t* name) {
  plat::ScopedLock hold(*lock_);
  if (!name || !*name) return 0;
  // A name already in the table counts as success, with no second record and no second Resume.
  if (Find(name)) return 1;
  connections_.emplace_back(name, HistoryDir());
  // The record keeps the address of notices_, not a copy, so a sink set later with
  // SetHistoryNotices reaches records added before it.
  connections_.back().notices = &notices_;
  std::uint32_t flowUnit = 0, timeUnit = 0;
  RoundingUnits(flowUnit, timeUnit);
  // A session an earlier run left in the slot is taken up at once, with the rounding units as they
  // stand now.
  connections_.back().Resume(flowUnit, timeUnit);
  return 1;
}

int CDataCenter::HasConnection(const char16_t* name) {
  plat::ScopedLock hold(*lock_);
  return Find(name) ? 1 : 0;
}

std::u16string CDataCenter::GetHistoryPath(const char16_t* name) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  return stat ? stat->history.Path() : std::u16string();
}

int CDataCenter::GetConnectionName(int index, char16_t* buffer, int capacity) {
  plat::ScopedLock hold(*lock_);
  if (index < 0 || static_cast<std::size_t>(index) >= connections_.size()) return 0;
  // std::list has no indexing, so this walks index steps from the front.
  const CConnStat& stat = *std::next(connections_.begin(), index);
  // For the name "Dial" needed is 5; with capacity 4 nothing is copied and 5 is still returned, so
  // a caller can retry with room enough.
  const int needed = static_cast<int>(stat.name.size()) + 1;
  if (buffer && capacity >= needed) {
    std::copy(stat.name.begin(), stat.name.end(), buffer);
    buffer[stat.name.size()] = u'\0';
  }
  return needed;
}

int CDataCenter::IsSessionActive(const char16_t* name) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  return stat ? static_cast<int>(stat->active) : 0;
}

int CDataCenter::GetCurrentSession(const char16_t* name, HistoryRecord* record, std::uint32_t* ipAddress,
                                   std::uint32_t* lastDelta) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  if (!stat) return 0;
  // Each output pointer is optional; the monitor passes null for all but ipAddress.
  if (record) *record = stat->current;
  if (ipAddress) *ipAddress = stat->ipAddress;
  if (lastDelta) *lastDelta = stat->lastDelta;
  return 1;
}

int CDataCenter::GetOpenPart(const char16_t* name, HistoryRecord* record) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  if (!stat || !record) return 0;
  *record = stat->OpenPart();
  return 1;
}

int CDataCenter::GetLastSession(const char16_t* name, HistoryRecord* record) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  if (!stat || !record) return 0;
  *record = stat->LastSession();
  return 1;
}

int CDataCenter::GetDayTotals(const char16_t* name, HistoryRecord* record) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  if (!stat || !record) return 0;
  *record = stat->DayTotals(record->start);
  return 1;
}

int CDataCenter::GetMonthTotals(const char16_t* name, HistoryRecord* record, int settlementDay) {
  plat::ScopedLock hold(*lock_);
  // record is checked for null here because its start is read below; a settlement day outside 1 to
  // 31 is refused before any lookup.
  if (!name || !*name || settlementDay < 1 || settlementDay > 31 || !record) return 0;
  CConnStat* stat = Find(name);
  if (!stat) return 0;
  *record = stat->MonthTotals(record->start, settlementDay);
  return 1;
}

std::uint32_t CDataCenter::GetInterfaceIndex(const char16_t* name) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  return stat ? stat->ifIndex : 0;
}

int CDataCenter::SetInterfaceIndex(const char16_t* name, std::uint32_t index) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  if (!stat) return 0;
  stat->ifIndex = index;
  return 1;
}

int CDataCenter::StartSession(const char16_t* name, std::int64_t start, std::uint32_t ipAddress) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  if (!stat) return 0;
  stat->StartSession(start, ipAddress);
  return 1;
}

// Only an open session is updated or closed: an idle record has nothing to
// write, and closing it would commit a rounded empty session that never was.
int CDataCenter::UpdateSession(const char16_t* name, std::uint32_t received, std::uint32_t sent) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  if (!stat || !stat->active) return 0;
  stat->UpdateSession(received, sent);
  return 1;
}

int CDataCenter::KeepSession(const char16_t* name) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  if (!stat || !stat->active) return 0;
  stat->KeepSession();
  return 1;
}

int CDataCenter::SettleResumed(const char16_t* name) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  // A connection that is active again continues its resumed session through its first sample, so
  // only one found down with a session still pending is settled here.
  if (!stat || stat->active || !stat->HasResumed()) return 0;
  stat->SettleResumed();
  return 1;
}

void CDataCenter::RetryWrites() {
  plat::ScopedLock hold(*lock_);
  // Every connection is retried in table order under one hold of the lock.
  for (CConnStat& stat : connections_) stat.RetryWrites();
}

void CDataCenter::SetHistoryNotices(HistoryNoticeSink sink) {
  plat::ScopedLock hold(*lock_);
  // Replaced in place, so each record's pointer to notices_ sees the new sink.
  notices_ = std::move(sink);
}

int CDataCenter::EndSession(const char16_t* name) {
  plat::ScopedLock hold(*lock_);
  CConnStat* stat = Find(name);
  if (!stat || !stat->active) return 0;
  std::uint32_t flowUnit = 0, timeUnit = 0;
  // The units are read at close time, so the settings as they stand now decide the rounding.
  RoundingUnits(flowUnit, timeUnit);
  stat->EndSession(flowUnit, timeUnit);
  return 1;
}

// Each settings call below only adds the lock around the base version.
void CDataCenter::GetSettings(SettingsRecord& record) {
  plat::ScopedLock hold(*lock_);
  CSettings::GetSettings(record);
}

void CDataCenter::SetSettings(const SettingsRecord& record) {
  plat::ScopedLock hold(*lock_);
  CSettings::SetSettings(record);
}

void CDataCenter::SetWorkDir(const char16_t* workDir) {
  plat::ScopedLock hold(*lock_);
  CSettings::SetWorkDir(workDir);
}

void CDataCenter::SetNotifyIcon(std::int32_t visible) {
  plat::ScopedLock hold(*lock_);
  CSettings::SetNotifyIcon(visible);
}

void CDataCenter::SetNotification(std::int32_t visible, std::int32_t position) {
  plat::ScopedLock hold(*lock_);
  CSettings::SetNotification(visible, position);
}

void CDataCenter::SetFavourite(std::int32_t visible, std::int32_t autoDownload) {
  plat::ScopedLock hold(*lock_);
  CSettings::SetFavourite(visible, autoDownload);
}

void CDataCenter::SetMonitor(std::int32_t flowIntelVisible, std::int32_t flowIntel,
                             std::int32_t onlineIntelVisible, std::int32_t onlineIntel) {
  plat::ScopedLock hold(*lock_);
  CSettings::SetMonitor(flowIntelVisible, flowIntel, onlineIntelVisible, onlineIntel);
}

void CDataCenter::SetTodayVisible(std::int32_t visible) {
  plat::ScopedLock hold(*lock_);
  CSettings::SetTodayVisible(visible);
}

void CDataCenter::SetToday(std::int32_t visible, const TodayList& items) {
  plat::ScopedLock hold(*lock_);
  CSettings::SetToday(visible, items);
}

void CDataCenter::SetMainShow(const MainShowList& items) {
  plat::ScopedLock hold(*lock_);
  CSettings::SetMainShow(items);
}

void CDataCenter::SetStartWithSystem(std::int32_t on) {
  plat::ScopedLock hold(*lock_);
  CSettings::SetStartWithSystem(on);
}

void CDataCenter::SetAlarms(std::int32_t flowAlerm, std::int32_t flowAlermValve, std::int32_t onlineAlerm,
                            std::int32_t onlineAlermValve) {
  plat::ScopedLock hold(*lock_);
  CSettings::SetAlarms(flowAlerm, flowAlermValve, onlineAlerm, onlineAlermValve);
}
