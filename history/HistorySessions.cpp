#include "history/HistorySessions.h"

#include <algorithm>

#include "history/CHistoryFile.h"
#include "platform/fs/DeviceFs.h"

namespace {

// Records read per page: ten years of fifty sessions a day take about
// twenty-three pages.
constexpr std::int64_t kPageRecords = 8192;

ReportSession SessionOf(const HistoryRecord& r, int slot) {
  ReportSession s;
  s.start = r.start;
  s.received = r.received;
  s.sent = r.sent;
  s.flowAdjust = r.flowAdjust;
  s.online = r.online;
  s.timeAdjust = r.timeAdjust;
  s.slot = slot;
  return s;
}

bool IsContinuation(const HistoryRecord& r) { return (r.reserved & kHistoryContinuationBit) != 0; }

// Folds records, in file order, into sessions: a continuation joins the
// session before it, and a session is handed on once the next one begins.
class SessionFolder {
 public:
  SessionFolder(const SessionSink& sink, int slot) : sink_(sink), slot_(slot) {}
  ~SessionFolder() { Flush(); }

  void Add(const HistoryRecord& r, bool open) {
    if (IsContinuation(r)) {
      // A continuation whose session began before the range belongs there.
      if (!pending_) return;
      session_.received += r.received;
      session_.sent += r.sent;
      session_.flowAdjust += r.flowAdjust;
      session_.online += r.online;
      session_.timeAdjust += r.timeAdjust;
      ++session_.parts;
      session_.open = session_.open || open;
      return;
    }
    Flush();
    session_ = SessionOf(r, slot_);
    session_.open = open;
    pending_ = true;
  }
  void Flush() {
    if (pending_) sink_(session_);
    pending_ = false;
  }

 private:
  const SessionSink& sink_;
  int slot_;
  bool pending_ = false;
  ReportSession session_;
};

// The slot's session when it is not already committed: between a commit's
// append and its clearing of the slot the same session is in both places.
bool OpenSession(const CHistoryFile& file, std::int64_t from, std::int64_t to, HistoryRecord& current) {
  if (plat::FileLength(file.Path()) < static_cast<std::int64_t>(kHistoryRecordSize)) return false;
  HistoryRecord last;
  if (!file.ReadCurrent(current) || current.start == 0 || current.start < from || current.start > to) return false;
  return !(file.ReadLast(last) && last.start == current.start && last.received == current.received &&
           last.sent == current.sent && last.online == current.online);
}

HistoryReadResult ForEachUnorderedSession(const CHistoryFile& file, std::int64_t from, std::int64_t to, int slot,
                                          bool withOpen, const SessionSink& sink) {
  std::vector<HistoryRecord> sessions;
  if (!file.ReadSessions(from, to, sessions)) return HistoryReadResult::kDamaged;
  for (const HistoryRecord& r : sessions)
    if (r.start == 0) return HistoryReadResult::kDamaged;
  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const HistoryRecord& a, const HistoryRecord& b) { return a.start < b.start; });
  for (const HistoryRecord& r : sessions) sink(SessionOf(r, slot));
  HistoryRecord current;
  if (withOpen && OpenSession(file, from, to, current)) {
    ReportSession open = SessionOf(current, slot);
    open.open = true;
    sink(open);
  }
  return HistoryReadResult::kOk;
}

}  // namespace

HistoryReadResult ReadHistorySessions(const std::u16string& path, std::int64_t from, std::int64_t to,
                                      int slot, bool withOpen, std::vector<ReportSession>& out) {
  return ForEachHistorySession(path, from, to, slot, withOpen,
                               [&](const ReportSession& s) { out.push_back(s); });
}

HistoryReadResult ForEachHistorySession(const std::u16string& path, std::int64_t from, std::int64_t to,
                                        int slot, bool withOpen, const SessionSink& sink) {
  if (!plat::FileExists(path)) return HistoryReadResult::kMissing;
  CHistoryFile file;
  file.SetPath(path.c_str());
  if (!file.Exists()) return HistoryReadResult::kDamaged;
  // A clock that moved back leaves records out of start order: the search
  // cannot skip ahead in such a file, so its sessions are read whole, in
  // start order.
  if (!file.InStartOrder()) return ForEachUnorderedSession(file, from, to, slot, withOpen, sink);
  SessionFolder folder(sink, slot);
  std::int64_t lastStart = 0;
  bool inRange = true;

  std::int64_t offset = file.FindFirstAtOrAfter(from);
  std::vector<HistoryRecord> page(kPageRecords);
  while (offset >= 0 && inRange) {
    const std::int64_t next = file.ReadRecords(page.data(), kPageRecords, from, offset);
    if (next <= offset) break;
    const std::int64_t count = (next - offset) / static_cast<std::int64_t>(kHistoryRecordSize);
    for (std::int64_t i = 0; i < count; ++i) {
      const HistoryRecord& r = page[static_cast<std::size_t>(i)];
      if (r.start == 0) {
        folder.Flush();
        return HistoryReadResult::kDamaged;
      }
      lastStart = r.start;
      // Past the end only the continuations of the last session still count.
      if (r.start > to && !IsContinuation(r)) {
        inRange = false;
        break;
      }
      folder.Add(r, false);
    }
    offset = next;
  }

  // A slot shorter than a record is one being written for the first time.
  if (withOpen && plat::FileLength(path) >= static_cast<std::int64_t>(kHistoryRecordSize)) {
    HistoryRecord current;
    HistoryRecord last;
    if (file.ReadCurrent(current) && current.start != 0 && current.start >= from && current.start <= to) {
      // Between a commit's append and its clearing of the slot the same
      // session is in both places.
      const bool committed = file.ReadLast(last) && last.start == current.start &&
                             last.received == current.received && last.sent == current.sent &&
                             last.online == current.online;
      if (!committed && current.start >= lastStart) folder.Add(current, true);
    }
  }
  return HistoryReadResult::kOk;
}

void MergeSessionsByStart(std::vector<ReportSession>& sessions) {
  std::stable_sort(sessions.begin(), sessions.end(), [](const ReportSession& a, const ReportSession& b) {
    return a.start != b.start ? a.start < b.start : a.slot < b.slot;
  });
}
