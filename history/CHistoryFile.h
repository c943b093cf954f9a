// The history file of one connection: a flat file of 32-byte records. The
// record at offset 0 is the slot of the session in progress (all zero when
// none is pending); committed sessions follow from offset 32 in the order
// they were committed, which is ascending start time unless the clock moved.
// The file is opened and closed inside every operation, so no handle stays
// open between calls. No lock: the model serialises callers.
//
// The path is a device path kept as wide text; the device layer turns it into
// a UTF-8 host name, so a connection name that the ANSI code page cannot
// spell still gets a file of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "history/HistoryRecord.h"
#include "platform/fs/DeviceFs.h"

namespace plat {
class File;
}

class CHistoryFile {
 public:
  // Largest record count one ReadRecords call accepts: 32 x n must fit a
  // signed 32-bit byte count.
  static constexpr std::int64_t kMaxReadRecords = std::int64_t{1} << 26;

  // Start times a session can really have: from 2000-01-01 00:00 UTC to a
  // day past the commit.
  static constexpr std::int64_t kEarliestStart = 946684800;
  static constexpr std::int64_t kLatestAhead = 86400;

  CHistoryFile() = default;
  CHistoryFile(const CHistoryFile& other) { SetPath(other.path_.Device().c_str()); }
  CHistoryFile& operator=(const CHistoryFile& other) {
    SetPath(other.path_.Device().c_str());
    return *this;
  }

  void SetPath(const char16_t* path);  // null clears the path
  const std::u16string& Path() const { return path_.Device(); }
  // Length needed including the terminator; copies only when it fits.
  std::size_t GetPath(char16_t* buffer, std::size_t capacity) const;
  // Where records with an impossible start time are kept: the path +
  // ".aside", the same 32-byte records, never counted.
  std::u16string AsidePath() const { return path_.Device() + u".aside"; }

  int Exists() const;
  // With keepExisting an existing file is left untouched; otherwise the file
  // is created, or truncated, empty.
  int Create(bool keepExisting);

  // Stores the running session in the slot. A record whose start is 0
  // rewrites only the counters and keeps the stored start. With toDisk the
  // write is flushed to the disk before returning.
  int WriteCurrent(const HistoryRecord& record, bool toDisk = false);
  // The slot's 32 bytes; zeros where the file is shorter.
  int ReadCurrent(HistoryRecord& record) const;
  int ClearCurrent();
  // Appends the slot's record (adjustments zeroed) and clears the slot, both
  // flushed to the disk.
  int CommitCurrent();
  // Whether a session can really have started at `start` when committed at
  // `now`: from kEarliestStart to kLatestAhead past `now`.
  static bool IsPossibleStart(std::int64_t start, std::int64_t now) {
    return start >= kEarliestStart && start <= now + kLatestAhead;
  }
  // Keeps a record that is no real session in AsidePath(), flushed to the
  // disk; it never counts.
  int SetAside(const HistoryRecord& record) const;
  // The last committed record; 0 with a zero record when there is none.
  int ReadLast(HistoryRecord& record) const;
  // The last committed session: its first record with the continuation
  // records after it added in (64-bit counts, reserved 0); 0 when none.
  int ReadLastSession(HistoryRecord& record) const;

  // Byte offset of the first committed record starting at or after t, or -1
  // (of the first among equal starts). Meaningful on a file in ascending
  // order; the totals below do not rely on it when the clock moved.
  std::int64_t FindFirstAtOrAfter(std::int64_t t) const;

  // Totals of the sessions that started on the local day holding
  // record.start; record.start becomes the day's midnight. The records that
  // continue a session past 4 GiB count with the session's first record.
  int GetDayTotal(HistoryRecord& record) const;
  // The same over the billing period holding record.start.
  int GetPeriodTotal(HistoryRecord& record, int settlementDay) const;

  // Whether the committed records run in ascending start order (they do
  // unless the clock moved back); false too when the file cannot be read.
  bool InStartOrder() const;

  // The sessions whose first record starts in [from, last], in commit order,
  // each with its continuation records added in (64-bit counts). False when
  // the file cannot be read.
  bool ReadSessions(std::int64_t from, std::int64_t last, std::vector<HistoryRecord>& out) const;

  // Pages through the committed records starting at or after t: offset -1
  // starts a search, a returned offset continues; -1 when nothing is left.
  std::int64_t ReadRecords(HistoryRecord* buffer, std::int64_t count, std::int64_t t,
                           std::int64_t offset) const;

 private:
  bool ReadStartAt(std::int64_t offset, std::int64_t& start) const;
  // Calls `each` with every committed record whose session (its first
  // record) starts in [from, last]; false when the file cannot be read.
  bool ForEachInRange(std::int64_t from, std::int64_t last,
                      const std::function<void(const HistoryRecord&)>& each) const;
  int SumRange(HistoryRecord& record, std::int64_t from, std::int64_t to) const;
  // Whether the committed records of the open file, up to `end`, run in
  // ascending start order.
  bool Ascending(plat::File& f, std::int64_t end) const;
  // Takes over what another object of this process found about the order
  // of the same file, when its first record is still the one seen then.
  void AdoptSharedOrder(plat::File& f, std::int64_t end) const;
  // Hands this object's findings to the others.
  void ShareOrder() const;

  // Resolved to the host file once and reused: a total makes a few dozen
  // opens of the same file.
  plat::ResolvedPath path_;
  // How far the committed records are known to run in ascending start
  // order: the file is append-only, so only records added since are read.
  mutable std::int64_t orderCheckedEnd_ = 0;
  mutable std::int64_t orderFirstStart_ = 0;
  mutable std::int64_t orderLastStart_ = 0;
  mutable bool ascending_ = true;
};
