// The model: one object shared by every thread, holding the settings (it
// extends the settings store), the two bookmark lists, the statistics table
// (one CConnStat per connection, in insertion order) and the tariff plans,
// all guarded by one re-entrant lock. Every operation takes the lock for its
// whole run, history-file access included; Lock/Unlock let a caller hold it
// across several operations (the monitor reads the count that way).
//
// Construction order: settings, bookmarks ("Favourite.xml"), my bookmarks
// ("MyFavourite.xml"), the empty table, the plans ("profile.xml"); then the
// two bookmark files are loaded and the lock is set up last. Destruction runs
// in reverse: the lock goes first.
//
// The plan store (tariff/PlanStore.h, class PlanStore) and the bookmark
// lists (online/CVelFavourite.h, class CVelFavourite) are built in
// CDataCenter.cpp once their headers exist; until then their accessors
// return null. Callers use them with the lock held.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <optional>
#include <string>

#include "config/CSettings.h"
#include "history/HistoryRecord.h"
#include "monitor/CConnStat.h"
#include "platform/base/Sync.h"

class PlanStore;
class CVelFavourite;

class CDataCenter : public CSettings {
 public:
  // programDir ends with a backslash; owner is the main window's handle
  // (a plat::Hwnd, 0 for none); exePath as for CSettings.
  CDataCenter(const char16_t* programDir, std::uint32_t owner, const char16_t* exePath = nullptr);
  ~CDataCenter();
  CDataCenter(const CDataCenter&) = delete;
  CDataCenter& operator=(const CDataCenter&) = delete;

  void Lock() { lock_->Enter(); }
  void Unlock() { lock_->Leave(); }
  std::uint32_t OwnerWindow() const { return owner_; }
  // Whether the owner shows figures: only then does a pass whose figures
  // alone moved tell it so. Sessions that open or close are told either way.
  // On until the owner says otherwise.
  void SetFiguresShown(bool shown) { figuresShown_.store(shown, std::memory_order_relaxed); }
  bool FiguresShown() const { return figuresShown_.load(std::memory_order_relaxed); }

  // The statistics table. Names compare ignoring letter case; a null name or
  // one not in the table gives 0 (or does nothing).
  int GetConnectionCount();
  void RemoveAllConnections();
  int AddConnection(const char16_t* name);
  int HasConnection(const char16_t* name);
  // Length of the name plus 1; the name is copied only when capacity is at
  // least that. 0 past the end.
  int GetConnectionName(int index, char16_t* buffer, int capacity);
  int IsSessionActive(const char16_t* name);
  // The history file the connection's record reads and writes (its folder
  // fixed when the record was made); empty for a name not in the table.
  std::u16string GetHistoryPath(const char16_t* name);
  // The whole open session (64-bit counts, even past 4 GiB).
  int GetCurrentSession(const char16_t* name, HistoryRecord* record, std::uint32_t* ipAddress,
                        std::uint32_t* lastDelta);
  // The part of the open session that the committed records do not hold
  // yet: what a day's or period's totals lack of it. Zero while idle.
  int GetOpenPart(const char16_t* name, HistoryRecord* record);
  int GetLastSession(const char16_t* name, HistoryRecord* record);
  // record->start names any moment of the wanted day or period.
  int GetDayTotals(const char16_t* name, HistoryRecord* record);
  int GetMonthTotals(const char16_t* name, HistoryRecord* record, int settlementDay);
  std::uint32_t GetInterfaceIndex(const char16_t* name);
  int SetInterfaceIndex(const char16_t* name, std::uint32_t index);
  int StartSession(const char16_t* name, std::int64_t start, std::uint32_t ipAddress);
  // Absolute octet counters of the session's interface.
  int UpdateSession(const char16_t* name, std::uint32_t received, std::uint32_t sent);
  // A pass that found no interface for the open session: counts unchanged.
  int KeepSession(const char16_t* name);
  int EndSession(const char16_t* name);
  // A session an earlier run left open, for a connection found down: it is
  // committed, rounded. Nothing when none is pending.
  int SettleResumed(const char16_t* name);
  // Writes what the history files refused before; once a second.
  void RetryWrites();
  // Who hears of history files that stop (and start again) taking writes,
  // and of sessions set aside for an impossible start time. Called on the
  // monitor thread with the lock held: it must not wait for other threads.
  void SetHistoryNotices(HistoryNoticeSink sink);

  // The settings, under the lock.
  void GetSettings(SettingsRecord& record);
  void SetSettings(const SettingsRecord& record);
  void SetWorkDir(const char16_t* workDir);
  void SetNotifyIcon(std::int32_t visible);
  void SetNotification(std::int32_t visible, std::int32_t position);
  void SetFavourite(std::int32_t visible, std::int32_t autoDownload);
  void SetMonitor(std::int32_t flowIntelVisible, std::int32_t flowIntel, std::int32_t onlineIntelVisible,
                  std::int32_t onlineIntel);
  void SetTodayVisible(std::int32_t visible);
  void SetToday(std::int32_t visible, const TodayList& items);
  void SetMainShow(const MainShowList& items);
  void SetStartWithSystem(std::int32_t on);
  void SetAlarms(std::int32_t flowAlerm, std::int32_t flowAlermValve, std::int32_t onlineAlerm,
                 std::int32_t onlineAlermValve);

  // The plans and the bookmark lists (null until their folders provide
  // them); use with the lock held.
  PlanStore* Plans() { return plans_; }
  CVelFavourite* Favourites() { return favourites_; }
  CVelFavourite* MyFavourites() { return myFavourites_; }

 private:
  CConnStat* Find(const char16_t* name);
  // The rounding units that closing a session uses (0 = off).
  void RoundingUnits(std::uint32_t& flowUnit, std::uint32_t& timeUnit);
  std::u16string HistoryDir() const;

  std::uint32_t owner_;
  std::atomic<bool> figuresShown_{true};
  std::optional<plat::CriticalSection> lock_;  // set up last, gone first
  CVelFavourite* favourites_ = nullptr;    // owned
  CVelFavourite* myFavourites_ = nullptr;  // owned
  HistoryNoticeSink notices_;
  std::list<CConnStat> connections_;
  PlanStore* plans_ = nullptr;             // owned
};
