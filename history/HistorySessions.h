// The sessions of one history file as reports read them: every figure
// summed in 64 bits, a session that the monitor split into continuation
// records (bit 0 of the record's reserved field) merged back into one, and
// the running session of the slot included. Reads only, and copes with a
// monitor writing the file at the same time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "history/HistoryRecord.h"

// Bit of HistoryRecord::reserved that marks a record continuing the session
// before it.
constexpr std::uint32_t kHistoryContinuationBit = 1;

struct ReportSession {
  std::int64_t start = 0;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  std::uint64_t flowAdjust = 0;
  std::uint64_t online = 0;
  std::uint64_t timeAdjust = 0;
  int slot = 0;           // which of the caller's files it came from
  std::uint32_t parts = 1;  // records merged into it
  bool open = false;        // the running session of the slot

  bool operator==(const ReportSession&) const = default;
};

enum class HistoryReadResult {
  kOk,       // sessions read (none is fine: an empty or new file)
  kMissing,  // the file does not exist
  kDamaged,  // committed records out of start order, or an unreadable file
};

// Appends the sessions of `path` that started in [from, to] (both included),
// in start order, tagged with `slot`. A session whose first record lies
// before `from` is left out with its continuations. With `withOpen` the
// slot's running session joins the end, unless it is already committed. A
// torn last record (an append in progress) is no record yet.
HistoryReadResult ReadHistorySessions(const std::u16string& path, std::int64_t from, std::int64_t to,
                                      int slot, bool withOpen, std::vector<ReportSession>& out);

// The same, handing each session over as soon as it is whole, so that ten
// years of sessions are summed without being held.
using SessionSink = std::function<void(const ReportSession&)>;
HistoryReadResult ForEachHistorySession(const std::u16string& path, std::int64_t from, std::int64_t to,
                                        int slot, bool withOpen, const SessionSink& sink);

// The sessions of several files merged into ascending start order; on equal
// starts the lower slot first.
void MergeSessionsByStart(std::vector<ReportSession>& sessions);
