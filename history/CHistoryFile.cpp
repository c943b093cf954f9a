#include "history/CHistoryFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "history/BillingPeriod.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"

namespace {

constexpr std::int64_t kRecord = static_cast<std::int64_t>(kHistoryRecordSize);
// Records read at a time while summing: the first read holds a day of ~50
// sessions; each further one is twice as large, so a billing month takes a
// handful of reads.
constexpr std::int64_t kFirstChunkRecords = 64;
constexpr std::int64_t kLargestChunkRecords = 4096;

std::int64_t WholeLength(std::int64_t length) { return length / kRecord * kRecord; }

bool WriteAt(plat::File& f, std::int64_t offset, const unsigned char* bytes, std::size_t size) {
  return f.Seek(offset, plat::File::Origin::Begin) && f.Write(bytes, size) == size;
}

// What the order check learned about a file, shared by every CHistoryFile
// of the process on that file: a report opened again, its chart or its
// export read only the records appended since, not years of them again.
struct OrderFacts {
  std::int64_t checkedEnd = 0;
  std::int64_t firstStart = 0;
  std::int64_t lastStart = 0;
  bool ascending = true;
};

std::mutex g_orderLock;
std::map<std::string, OrderFacts>& SharedOrder() {
  static std::map<std::string, OrderFacts> facts;
  return facts;
}

// The same device path under another device root is another file.
std::string OrderKey(const std::u16string& devicePath) {
  return plat::DeviceRoot() + '\n' + plat::WideToUtf8(devicePath);
}

bool ReadStartOf(plat::File& f, std::int64_t offset, std::int64_t& start) {
  unsigned char bytes[8];
  if (f.ReadAt(offset, bytes, sizeof bytes) != sizeof bytes) return false;
  start = static_cast<std::int64_t>(ReadLittleEndian(bytes, 8));
  return true;
}

}  // namespace

void CHistoryFile::SetPath(const char16_t* path) {
  path_.Set(path ? path : u"");
  orderCheckedEnd_ = 0;
  orderFirstStart_ = 0;
  orderLastStart_ = 0;
  ascending_ = true;
}

std::size_t CHistoryFile::GetPath(char16_t* buffer, std::size_t capacity) const {
  const std::u16string& path = path_.Device();
  const std::size_t needed = path.size() + 1;
  if (buffer && capacity >= needed) {
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = u'\0';
  }
  return needed;
}

int CHistoryFile::Exists() const { return path_.Open("rb") ? 1 : 0; }

int CHistoryFile::Create(bool keepExisting) {
  if (keepExisting && Exists()) return 1;
  return path_.Open("wb") ? 1 : 0;
}

int CHistoryFile::WriteCurrent(const HistoryRecord& record, bool toDisk) {
  auto f = path_.Open("rb+");
  if (!f) return 0;
  unsigned char bytes[kHistoryRecordSize];
  EncodeHistoryRecord(record, bytes);
  const bool written = record.start == 0 ? WriteAt(*f, 8, bytes + 8, kHistoryRecordSize - 8)
                                         : WriteAt(*f, 0, bytes, kHistoryRecordSize);
  if (!written) return 0;
  return !toDisk || f->Sync() ? 1 : 0;
}

int CHistoryFile::ReadCurrent(HistoryRecord& record) const {
  record = HistoryRecord();
  auto f = path_.Open("rb");
  if (!f) return 0;
  unsigned char bytes[kHistoryRecordSize] = {};
  f->Read(bytes, sizeof bytes);
  record = DecodeHistoryRecord(bytes);
  return 1;
}

int CHistoryFile::ClearCurrent() {
  auto f = path_.Open("rb+");
  if (!f) return 0;
  const unsigned char zeros[kHistoryRecordSize] = {};
  return WriteAt(*f, 0, zeros, sizeof zeros) ? 1 : 0;
}

namespace {

// Appends a record to a file of records (created when missing), flushed to
// the disk; a torn tail is cut back first.
bool AppendRecord(const std::u16string& path, const HistoryRecord& record) {
  auto f = plat::File::Open(path, "rb+");
  if (!f) f = plat::File::Open(path, "w+b");
  if (!f) return false;
  const std::int64_t length = f->Length();
  if (length < 0) return false;
  const std::int64_t end = WholeLength(length);
  if (end != length && !f->Truncate(end)) return false;
  unsigned char bytes[kHistoryRecordSize];
  EncodeHistoryRecord(record, bytes);
  return WriteAt(*f, end, bytes, sizeof bytes) && f->Sync();
}

}  // namespace

int CHistoryFile::SetAside(const HistoryRecord& record) const { return AppendRecord(AsidePath(), record) ? 1 : 0; }

// The record is appended before the slot is cleared, so a failure or a crash
// in between never loses it; a crash after the append leaves the same record
// in the slot and at the end, which the next commit recognises. A torn record
// at the end (a crash in the middle of an append) can never be read, so the
// file is cut back to its last whole record before appending. Both writes
// reach the disk before the next one starts.
int CHistoryFile::CommitCurrent() {
  auto f = path_.Open("rb+");
  if (!f) return 0;
  const std::int64_t length = f->Length();
  if (length < 0) return 0;
  unsigned char slot[kHistoryRecordSize] = {};
  if (!f->Seek(0, plat::File::Origin::Begin)) return 0;
  f->Read(slot, sizeof slot);
  HistoryRecord record = DecodeHistoryRecord(slot);
  const unsigned char zeros[kHistoryRecordSize] = {};
  if (record.start == 0) return WriteAt(*f, 0, zeros, sizeof zeros) ? 1 : 0;

  record.flowAdjust = 0;
  record.timeAdjust = 0;
  const std::int64_t end = std::max(kRecord, WholeLength(length));
  if (end != length && !f->Truncate(end)) return 0;

  bool appended = false;
  if (end >= 2 * kRecord) {
    unsigned char last[kHistoryRecordSize] = {};
    if (f->Seek(end - kRecord, plat::File::Origin::Begin) && f->Read(last, sizeof last) == sizeof last)
      appended = DecodeHistoryRecord(last) == record;
  }
  if (!appended) {
    unsigned char bytes[kHistoryRecordSize];
    EncodeHistoryRecord(record, bytes);
    if (!WriteAt(*f, end, bytes, sizeof bytes) || !f->Sync()) {
      f->Truncate(end);  // leave no torn record behind; the slot still holds it
      return 0;
    }
  }
  return WriteAt(*f, 0, zeros, sizeof zeros) && f->Sync() ? 1 : 0;
}

int CHistoryFile::ReadLast(HistoryRecord& record) const {
  record = HistoryRecord();
  auto f = path_.Open("rb");
  if (!f) return 0;
  // A torn tail is no record: the last whole one counts.
  const std::int64_t end = WholeLength(f->Length());
  if (end < 2 * kRecord) return 0;
  unsigned char bytes[kHistoryRecordSize];
  if (!f->Seek(end - kRecord, plat::File::Origin::Begin) || f->Read(bytes, sizeof bytes) != sizeof bytes)
    return 0;
  record = DecodeHistoryRecord(bytes);
  return 1;
}

int CHistoryFile::ReadLastSession(HistoryRecord& record) const {
  record = HistoryRecord();
  auto f = path_.Open("rb");
  if (!f) return 0;
  std::int64_t at = WholeLength(f->Length()) - kRecord;
  bool any = false;
  unsigned char bytes[kHistoryRecordSize];
  for (; at >= kRecord; at -= kRecord) {
    if (!f->Seek(at, plat::File::Origin::Begin) || f->Read(bytes, sizeof bytes) != sizeof bytes) return 0;
    const HistoryRecord r = DecodeHistoryRecord(bytes);
    AddToTotals(record, r);
    record.start = r.start;
    any = true;
    if (!IsContinuationRecord(r)) break;
  }
  return any ? 1 : 0;
}

bool CHistoryFile::ReadStartAt(std::int64_t offset, std::int64_t& start) const {
  auto f = path_.Open("rb");
  if (!f) return false;
  unsigned char bytes[8];
  if (f->ReadAt(offset, bytes, sizeof bytes) != sizeof bytes) return false;
  start = static_cast<std::int64_t>(ReadLittleEndian(bytes, 8));
  return true;
}

// Binary search over whole records; each probe opens, reads 8 bytes and
// closes. Invariant: the record at lo starts before t, the one at hi at or
// after t; equal starts move hi down, so the first of them is found.
std::int64_t CHistoryFile::FindFirstAtOrAfter(std::int64_t t) const {
  const std::int64_t length = path_.Length();
  if (length < 0) return -1;
  std::int64_t lo = kRecord;
  std::int64_t hi = WholeLength(length) - kRecord;
  if (hi < lo) return -1;
  std::int64_t start = 0;
  if (!ReadStartAt(lo, start)) return -1;
  if (start >= t) return lo;
  if (!ReadStartAt(hi, start)) return -1;
  if (start < t) return -1;
  while (hi - lo > kRecord) {
    const std::int64_t mid = lo + (hi - lo) / 2 / kRecord * kRecord;
    if (!ReadStartAt(mid, start)) return -1;
    if (start >= t)
      hi = mid;
    else
      lo = mid;
  }
  return hi;
}

void CHistoryFile::AdoptSharedOrder(plat::File& f, std::int64_t end) const {
  OrderFacts known;
  {
    std::lock_guard<std::mutex> hold(g_orderLock);
    auto it = SharedOrder().find(OrderKey(path_.Device()));
    if (it == SharedOrder().end()) return;
    known = it->second;
  }
  // Taken only for the same file: its first record is the one seen then
  // (the last checked one is compared as for this object's own knowledge).
  std::int64_t first = 0;
  if (known.checkedEnd < 2 * kRecord || known.checkedEnd > end || !ReadStartOf(f, kRecord, first) ||
      first != known.firstStart)
    return;
  orderCheckedEnd_ = known.checkedEnd;
  orderFirstStart_ = known.firstStart;
  orderLastStart_ = known.lastStart;
  ascending_ = known.ascending;
}

void CHistoryFile::ShareOrder() const {
  if (orderCheckedEnd_ < 2 * kRecord) return;
  std::lock_guard<std::mutex> hold(g_orderLock);
  SharedOrder()[OrderKey(path_.Device())] = {orderCheckedEnd_, orderFirstStart_, orderLastStart_, ascending_};
}

bool CHistoryFile::Ascending(plat::File& f, std::int64_t end) const {
  if (orderCheckedEnd_ < kRecord) AdoptSharedOrder(f, end);
  // A file that shrank or whose last checked record changed was replaced:
  // check it from the beginning.
  if (orderCheckedEnd_ > end) orderCheckedEnd_ = 0;
  std::int64_t lastChecked = 0;
  if (orderCheckedEnd_ >= 2 * kRecord &&
      (!ReadStartOf(f, orderCheckedEnd_ - kRecord, lastChecked) || lastChecked != orderLastStart_))
    orderCheckedEnd_ = 0;
  if (orderCheckedEnd_ < kRecord) {
    orderCheckedEnd_ = kRecord;
    ascending_ = true;
  }
  if (!ascending_ || orderCheckedEnd_ >= end) return ascending_;
  if (!f.Seek(orderCheckedEnd_, plat::File::Origin::Begin)) return false;
  std::vector<unsigned char> chunk(kLargestChunkRecords * kHistoryRecordSize);
  while (orderCheckedEnd_ < end) {
    const std::int64_t want = std::min(end - orderCheckedEnd_, kLargestChunkRecords * kRecord);
    const std::size_t whole = f.Read(chunk.data(), static_cast<std::size_t>(want)) / kHistoryRecordSize;
    if (whole == 0) return false;
    for (std::size_t i = 0; i < whole; ++i) {
      const auto start = static_cast<std::int64_t>(ReadLittleEndian(chunk.data() + i * kHistoryRecordSize, 8));
      if (orderCheckedEnd_ == kRecord) orderFirstStart_ = start;
      else if (start < orderLastStart_) ascending_ = false;
      orderLastStart_ = start;
      orderCheckedEnd_ += kRecord;
    }
  }
  ShareOrder();
  return ascending_;
}

// In ascending order the search finds where the range begins and the first
// session past it ends the reading. Once the clock has moved, records of
// any range may lie anywhere, so every record is read: the totals never hide
// a session, at the price of one sequential read of the file.
bool CHistoryFile::ForEachInRange(std::int64_t from, std::int64_t last,
                                  const std::function<void(const HistoryRecord&)>& each) const {
  auto f = path_.Open("rb");
  if (!f) return false;
  const std::int64_t end = WholeLength(f->Length());
  if (end < 2 * kRecord) return true;
  const bool ascending = Ascending(*f, end);
  std::int64_t offset = kRecord;
  // Continuations found before any first record of a session belong to one
  // that started before the search point; read from the file's start they
  // have no first record and stand for themselves.
  bool sessionIn = false;
  bool orphansCount = true;
  if (ascending) {
    offset = FindFirstAtOrAfter(from);
    if (offset < 0) return true;
    orphansCount = offset == kRecord;
  }
  // Reads grow from a day's worth, so a short range costs one read.
  std::vector<unsigned char> chunk;
  std::int64_t chunkRecords = kFirstChunkRecords;
  bool first = true;
  while (offset < end) {
    const std::int64_t want = std::min(end - offset, chunkRecords * kRecord);
    chunk.resize(static_cast<std::size_t>(want));
    chunkRecords = std::min(chunkRecords * 2, kLargestChunkRecords);
    const std::size_t whole = f->ReadAt(offset, chunk.data(), static_cast<std::size_t>(want)) / kHistoryRecordSize;
    if (whole == 0) break;
    for (std::size_t i = 0; i < whole; ++i) {
      const HistoryRecord r = DecodeHistoryRecord(chunk.data() + i * kHistoryRecordSize);
      const bool head = !IsContinuationRecord(r) || (first && orphansCount);
      first = false;
      if (head) {
        if (ascending && r.start > last) return true;
        sessionIn = r.start >= from && r.start <= last;
      }
      if (sessionIn) each(r);
    }
    offset += static_cast<std::int64_t>(whole * kHistoryRecordSize);
  }
  return true;
}

int CHistoryFile::SumRange(HistoryRecord& record, std::int64_t from, std::int64_t to) const {
  record = HistoryRecord();
  bool any = false;
  if (!ForEachInRange(from, to - 1, [&](const HistoryRecord& r) {
        AddToTotals(record, r);
        any = true;
      }))
    return 0;
  if (any) record.start = from;
  return 1;
}

bool CHistoryFile::InStartOrder() const {
  auto f = path_.Open("rb");
  if (!f) return false;
  const std::int64_t end = WholeLength(f->Length());
  return end < 2 * kRecord || Ascending(*f, end);
}

bool CHistoryFile::ReadSessions(std::int64_t from, std::int64_t last, std::vector<HistoryRecord>& out) const {
  const std::size_t begin = out.size();
  return ForEachInRange(from, last, [&](const HistoryRecord& r) {
    if (IsContinuationRecord(r) && out.size() > begin) {
      AddToTotals(out.back(), r);
      return;
    }
    out.push_back(r);
    out.back().reserved = 0;
  });
}

int CHistoryFile::GetDayTotal(HistoryRecord& record) const {
  if (record.start == 0) return 0;
  const std::int64_t dayStart = plat::LocalMidnight(record.start);
  return SumRange(record, dayStart, dayStart + 86400);
}

int CHistoryFile::GetPeriodTotal(HistoryRecord& record, int settlementDay) const {
  if (record.start == 0) return 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
  if (!BillingPeriodOf(record.start, settlementDay, start, end)) return 0;
  return SumRange(record, start, end);
}

std::int64_t CHistoryFile::ReadRecords(HistoryRecord* buffer, std::int64_t count, std::int64_t t,
                                       std::int64_t offset) const {
  if (!buffer || count <= 0 || count >= kMaxReadRecords) return -1;
  std::fill(buffer, buffer + count, HistoryRecord());
  if (offset == -1) offset = FindFirstAtOrAfter(t);
  if (offset < kRecord || offset % kRecord != 0) return -1;
  auto f = path_.Open("rb");
  if (!f) return -1;
  // Only whole records are read: once they are used up the paging ends, even
  // when a torn record trails them.
  const std::int64_t end = WholeLength(f->Length());
  if (offset >= end) return -1;
  const std::int64_t want = std::min(end - offset, count * kRecord);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(want));
  if (!f->Seek(offset, plat::File::Origin::Begin)) return -1;
  const std::size_t whole = f->Read(bytes.data(), bytes.size()) / kHistoryRecordSize;
  if (whole == 0) return -1;
  for (std::size_t i = 0; i < whole; ++i)
    buffer[i] = DecodeHistoryRecord(bytes.data() + i * kHistoryRecordSize);
  return offset + static_cast<std::int64_t>(whole * kHistoryRecordSize);
}
