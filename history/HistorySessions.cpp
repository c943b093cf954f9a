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

void Merge(ReportSession& into, const HistoryRecord& r) {
  into.received += r.received;
  into.sent += r.sent;
  into.flowAdjust += r.flowAdjust;
  into.online += r.online;
  into.timeAdjust += r.timeAdjust;
  ++into.parts;
}

bool IsContinuation(const HistoryRecord& r) { return (r.reserved & kHistoryContinuationBit) != 0; }

// Folds one record, in file order, into the sessions read so far.
class SessionFolder {
 public:
  SessionFolder(std::vector<ReportSession>& out, int slot) : out_(out), slot_(slot), first_(out.size()) {}

  void Add(const HistoryRecord& r, bool open) {
    if (IsContinuation(r)) {
      // A continuation whose session began before the range belongs there.
      if (out_.size() > first_) Merge(out_.back(), r);
      if (open && out_.size() > first_) out_.back().open = true;
      return;
    }
    out_.push_back(SessionOf(r, slot_));
    out_.back().open = open;
  }

 private:
  std::vector<ReportSession>& out_;
  int slot_;
  std::size_t first_;
};

}  // namespace

HistoryReadResult ReadHistorySessions(const std::u16string& path, std::int64_t from, std::int64_t to,
                                      int slot, bool withOpen, std::vector<ReportSession>& out) {
  if (!plat::FileExists(path)) return HistoryReadResult::kMissing;
  CHistoryFile file;
  file.SetPath(path.c_str());
  if (!file.Exists()) return HistoryReadResult::kDamaged;
  SessionFolder folder(out, slot);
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
      if (r.start == 0 || r.start < lastStart) return HistoryReadResult::kDamaged;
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
