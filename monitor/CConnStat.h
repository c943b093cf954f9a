// The statistics record of one connection: the open session, and cached
// totals (last closed session, one day, one billing month) read from the
// connection's history file. Used only with the model's lock held.
#pragma once

#include <cstdint>
#include <string>

#include "history/CHistoryFile.h"
#include "history/HistoryRecord.h"

class CConnStat {
 public:
  enum Cache { kCacheLast = 1, kCacheToday = 2, kCacheMonth = 4, kCacheAll = 7 };

  // Binds the history file to historyDir + name + ".hst" and creates it
  // empty when missing.
  CConnStat(const char16_t* name, const std::u16string& historyDir);
  // Rebinds the copy's history file to the same path (creating it if gone).
  CConnStat(const CConnStat& other);
  CConnStat& operator=(const CConnStat&) = delete;

  void StartSession(std::int64_t start, std::uint32_t ip);
  void UpdateSession(std::uint32_t received, std::uint32_t sent);
  // Rounds with the given units (0 = no rounding) and commits.
  void EndSession(std::uint32_t flowUnit, std::uint32_t timeUnit);
  // Commits a session an earlier run left in the slot, rounded.
  void Resume(std::uint32_t flowUnit, std::uint32_t timeUnit);

  const HistoryRecord& LastSession();
  const HistoryRecord& DayTotals(std::int64_t moment);
  const HistoryRecord& MonthTotals(std::int64_t moment, int settlementDay);
  void Refresh(int caches);

  // Rounding of a closed session: the traffic (received + sent) up to the
  // next multiple of flowUnit, added to the received count, and the online
  // time up to the next multiple of timeUnit. An exact multiple, zero
  // included, gains a full unit.
  static void Round(HistoryRecord& r, std::uint32_t flowUnit, std::uint32_t timeUnit);

  std::u16string name;
  CHistoryFile history;
  std::uint32_t ipAddress = 0;
  std::uint32_t active = 0;
  std::uint32_t startTick = 0;
  HistoryRecord current;
  std::uint32_t lastDelta = 0;
  std::uint32_t ifIndex = 0;
  HistoryRecord lastSession;
  HistoryRecord today;
  HistoryRecord month;
  std::int32_t monthStartDay = 1;
};
