// The statistics record of one connection: the open session, and cached
// totals (last closed session, one day, one billing month) read from the
// connection's history file. Used only with the model's lock held.
//
// Session figures are 64-bit. The history file stores 32-bit counts, so a
// session whose received or sent count would pass 2^32 - 1 commits what it
// holds and goes on in a continuation record from that second; `current`
// always holds the whole session, `committedPart` what of it earlier
// records already hold.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "history/CHistoryFile.h"
#include "history/HistoryRecord.h"

// What the history files tell the user about.
enum class HistoryNotice {
  kWriteFailed,     // writing the file started failing; the session stays in memory
  kWriteRecovered,  // the file takes writes again and holds everything kept meanwhile
  kSetAside,        // a session with an impossible start time went to the file's ".aside" file
};
using HistoryNoticeSink = std::function<void(HistoryNotice, const std::u16string& path)>;

class CConnStat {
 public:
  enum Cache { kCacheLast = 1, kCacheToday = 2, kCacheMonth = 4, kCacheAll = 7 };

  // Binds the history file to historyDir + HistoryFileName(name) and
  // creates it empty when missing.
  CConnStat(const char16_t* name, const std::u16string& historyDir);
  // Rebinds the copy's history file to the same path (creating it if gone).
  CConnStat(const CConnStat& other);
  CConnStat& operator=(const CConnStat&) = delete;

  void StartSession(std::int64_t start, std::uint32_t ip);
  // The interface's own counters, 32-bit: the increase since the last
  // sample is what the session moved (a counter that wrapped reads as a
  // wrap).
  void UpdateSession(std::uint32_t received, std::uint32_t sent);
  // A pass that found no interface for the session: the counts stay, the
  // online time moves on.
  void KeepSession();
  // Rounds with the given units (0 = no rounding) and commits.
  void EndSession(std::uint32_t flowUnit, std::uint32_t timeUnit);
  // Takes up a session an earlier run left in the slot. It stays pending:
  // the first sample of the connection, up again, goes on with it when the
  // interface counters have not fallen below the slot's; otherwise (or when
  // the connection is down) SettleResumed commits it, rounded.
  void Resume(std::uint32_t flowUnit, std::uint32_t timeUnit);
  void SettleResumed();
  bool HasResumed() const { return resumed_; }
  // Writes what failed to be written before; called once a second.
  void RetryWrites();

  // The part of the open session that no committed record holds yet.
  HistoryRecord OpenPart() const;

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
  HistoryRecord current;  // the whole open session
  std::uint32_t lastDelta = 0;
  std::uint32_t ifIndex = 0;
  HistoryRecord lastSession;  // with its continuation records added in
  bool lastSessionRead = false;  // a file with no session yet is not read again and again
  HistoryRecord today;
  HistoryRecord month;
  std::int32_t monthStartDay = 1;

  HistoryRecord committedPart;  // counts of the open session already committed
  std::int64_t partStart = 0;   // start of the record in the slot
  std::uint32_t rawReceived = 0;  // interface counters at the last sample
  std::uint32_t rawSent = 0;
  const HistoryNoticeSink* notices = nullptr;

 private:
  // The slot's record for the open session as it stands.
  HistoryRecord SlotRecord() const;
  void WriteSlot();
  // Commits a closed record through the slot; kept in memory (and retried)
  // when the file does not take it.
  void CommitRecord(const HistoryRecord& record);
  // Commits the records kept in memory; with refresh the caches follow.
  bool FlushUnsaved(bool refresh);
  void WriteResult(bool ok);
  void Notify(HistoryNotice notice);
  // Commits the resumed slot with the rounding of a closed session.
  void CommitResumed();
  // Commits a session's last record `part`, taking the rounding of the whole
  // `session`; what the record cannot hold goes on in one more continuation.
  void CommitLastPart(HistoryRecord part, const HistoryRecord& session, std::uint32_t flowUnit,
                      std::uint32_t timeUnit);

  bool resumed_ = false;
  HistoryRecord resumedWhole_;      // the whole session an earlier run left
  HistoryRecord resumedCommitted_;  // of it, what earlier records hold
  HistoryRecord resumedSlot_;
  std::uint32_t resumeFlowUnit_ = 0;
  std::uint32_t resumeTimeUnit_ = 0;
  std::uint32_t sampledIndex_ = 0;  // interface of the last sample
  bool keepStart_ = false;   // the session is one an earlier run began
  bool slotOnDisk_ = false;  // the slot's first write of this session or part reached the disk
  std::vector<HistoryRecord> unsaved_;  // closed records not yet committed, oldest first
  bool failing_ = false;
};
