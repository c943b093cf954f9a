// The history file of one connection: a flat file of 32-byte records. The
// record at offset 0 is the slot of the session in progress (all zero when
// none is pending); committed sessions follow from offset 32 in ascending
// start time. The file is opened and closed inside every operation, so no
// handle stays open between calls. No lock: the model serialises callers.
//
// The path is a device path kept as wide text; the device layer turns it into
// a UTF-8 host name, so a connection name that the ANSI code page cannot
// spell still gets a file of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "history/HistoryRecord.h"
#include "platform/fs/DeviceFs.h"

class CHistoryFile {
 public:
  // Largest record count one ReadRecords call accepts: 32 x n must fit a
  // signed 32-bit byte count.
  static constexpr std::int64_t kMaxReadRecords = std::int64_t{1} << 26;

  void SetPath(const char16_t* path);  // null clears the path
  const std::u16string& Path() const { return path_.Device(); }
  // Length needed including the terminator; copies only when it fits.
  std::size_t GetPath(char16_t* buffer, std::size_t capacity) const;

  int Exists() const;
  // With keepExisting an existing file is left untouched; otherwise the file
  // is created, or truncated, empty.
  int Create(bool keepExisting);

  // Stores the running session in the slot. A record whose start is 0
  // rewrites only the counters and keeps the stored start.
  int WriteCurrent(const HistoryRecord& record);
  // The slot's 32 bytes; zeros where the file is shorter.
  int ReadCurrent(HistoryRecord& record) const;
  int ClearCurrent();
  // Appends the slot's record (adjustments zeroed) and clears the slot.
  int CommitCurrent();
  // The last committed record; 0 with a zero record when there is none.
  int ReadLast(HistoryRecord& record) const;

  // Byte offset of the first committed record starting at or after t, or -1.
  std::int64_t FindFirstAtOrAfter(std::int64_t t) const;

  // Totals of the sessions that started on the local day holding
  // record.start; record.start becomes the day's midnight.
  int GetDayTotal(HistoryRecord& record) const;
  // The same over the billing period holding record.start.
  int GetPeriodTotal(HistoryRecord& record, int settlementDay) const;

  // Pages through the committed records starting at or after t: offset -1
  // starts a search, a returned offset continues; -1 when nothing is left.
  std::int64_t ReadRecords(HistoryRecord* buffer, std::int64_t count, std::int64_t t,
                           std::int64_t offset) const;

 private:
  bool ReadStartAt(std::int64_t offset, std::int64_t& start) const;
  int SumRange(HistoryRecord& record, std::int64_t from, std::int64_t to) const;

  // Resolved to the host file once and reused: a total makes a few dozen
  // opens of the same file.
  plat::ResolvedPath path_;
};
