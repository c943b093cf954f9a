#include "history/CHistoryFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "history/BillingPeriod.h"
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

}  // namespace

void CHistoryFile::SetPath(const char16_t* path) { path_.Set(path ? path : u""); }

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

int CHistoryFile::WriteCurrent(const HistoryRecord& record) {
  auto f = path_.Open("rb+");
  if (!f) return 0;
  unsigned char bytes[kHistoryRecordSize];
  EncodeHistoryRecord(record, bytes);
  if (record.start == 0) return WriteAt(*f, 8, bytes + 8, kHistoryRecordSize - 8) ? 1 : 0;
  return WriteAt(*f, 0, bytes, kHistoryRecordSize) ? 1 : 0;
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

// The record is appended before the slot is cleared, so a failure or a crash
// in between never loses it; a crash after the append leaves the same record
// in the slot and at the end, which the next commit recognises. A torn record
// at the end (a crash in the middle of an append) can never be read, so the
// file is cut back to its last whole record before appending.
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
    if (!WriteAt(*f, end, bytes, sizeof bytes)) {
      f->Truncate(end);  // leave no torn record behind; the slot still holds it
      return 0;
    }
  }
  return WriteAt(*f, 0, zeros, sizeof zeros) ? 1 : 0;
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
// after t.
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
  if (start == t) return hi;
  for (;;) {
    const std::int64_t mid = lo + (hi - lo) / 2 / kRecord * kRecord;
    if (mid == lo) return lo + kRecord;
    if (!ReadStartAt(mid, start)) return -1;
    if (start == t) return mid;
    if (start > t)
      hi = mid;
    else
      lo = mid;
  }
}

// Sums the records from the first one starting at or after `from` up to the
// first one starting at or after `to`, reading sequentially in chunks.
int CHistoryFile::SumRange(HistoryRecord& record, std::int64_t from, std::int64_t to) const {
  record = HistoryRecord();
  std::int64_t offset = FindFirstAtOrAfter(from);
  if (offset < 0) return 1;
  auto f = path_.Open("rb");
  if (!f) return 0;
  const std::int64_t end = WholeLength(f->Length());
  std::vector<unsigned char> chunk;
  std::int64_t chunkRecords = kFirstChunkRecords;
  while (offset < end) {
    const std::int64_t want = std::min(end - offset, chunkRecords * kRecord);
    chunk.resize(static_cast<std::size_t>(want));
    chunkRecords = std::min(chunkRecords * 2, kLargestChunkRecords);
    const std::size_t got = f->ReadAt(offset, chunk.data(), static_cast<std::size_t>(want));
    const std::size_t whole = got / kHistoryRecordSize;
    if (whole == 0) break;
    for (std::size_t i = 0; i < whole; ++i) {
      const HistoryRecord r = DecodeHistoryRecord(chunk.data() + i * kHistoryRecordSize);
      if (r.start >= to) {
        record.start = from;
        return 1;
      }
      AddToTotals(record, r);
    }
    offset += static_cast<std::int64_t>(whole * kHistoryRecordSize);
  }
  record.start = from;
  return 1;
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
