// One session, or one day's or period's totals. On disk a record is 32
// bytes, little-endian, no padding, with 32-bit counters; in memory the
// counters are 64-bit so that no sum of records ever wraps.
#pragma once

#include <cstddef>
#include <cstdint>

struct HistoryRecord {
  std::int64_t start = 0;         // seconds since 1970 (UTC); 0 marks an empty slot
  std::uint64_t received = 0;     // bytes
  std::uint64_t sent = 0;         // bytes
  std::uint64_t flowAdjust = 0;   // bytes taken off the billed data
  std::uint64_t online = 0;       // seconds
  std::uint64_t timeAdjust = 0;   // seconds taken off the billed time
  std::uint32_t reserved = 0;     // flags below; 0 in every file older code wrote

  bool operator==(const HistoryRecord&) const = default;
};

constexpr std::size_t kHistoryRecordSize = 32;

// Largest count one stored record holds.
constexpr std::uint64_t kHistoryCountMax = 0xFFFFFFFFu;

// A session whose received or sent count would pass kHistoryCountMax goes
// on in further records from the second it would have: each such record
// has this bit set, starts at that second and holds the counts since it.
// Older readers ignore the reserved field and simply see more sessions.
constexpr std::uint32_t kHistoryContinued = 1;

inline bool IsContinuationRecord(const HistoryRecord& r) { return (r.reserved & kHistoryContinued) != 0; }

// True when every counter fits a stored record.
inline bool FitsOnDisk(const HistoryRecord& r) {
  return r.received <= kHistoryCountMax && r.sent <= kHistoryCountMax && r.flowAdjust <= kHistoryCountMax &&
         r.online <= kHistoryCountMax && r.timeAdjust <= kHistoryCountMax;
}

// The on-disk form is spelled out byte by byte so that the files read the
// same on any host. Counters are stored in 32 bits; callers split what
// would not fit (see kHistoryContinued).
inline void EncodeHistoryRecord(const HistoryRecord& r, unsigned char out[kHistoryRecordSize]) {
  auto put = [&](std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  put(0, static_cast<std::uint64_t>(r.start), 8);
  put(8, r.received, 4);
  put(12, r.sent, 4);
  put(16, r.flowAdjust, 4);
  put(20, r.online, 4);
  put(24, r.timeAdjust, 4);
  put(28, r.reserved, 4);
}

inline std::uint64_t ReadLittleEndian(const unsigned char* in, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}

inline HistoryRecord DecodeHistoryRecord(const unsigned char in[kHistoryRecordSize]) {
  HistoryRecord r;
  r.start = static_cast<std::int64_t>(ReadLittleEndian(in, 8));
  r.received = ReadLittleEndian(in + 8, 4);
  r.sent = ReadLittleEndian(in + 12, 4);
  r.flowAdjust = ReadLittleEndian(in + 16, 4);
  r.online = ReadLittleEndian(in + 20, 4);
  r.timeAdjust = ReadLittleEndian(in + 24, 4);
  r.reserved = static_cast<std::uint32_t>(ReadLittleEndian(in + 28, 4));
  return r;
}

// Adds the five counters of r to a totals record, in 64 bits.
inline void AddToTotals(HistoryRecord& totals, const HistoryRecord& r) {
  totals.received += r.received;
  totals.sent += r.sent;
  totals.flowAdjust += r.flowAdjust;
  totals.online += r.online;
  totals.timeAdjust += r.timeAdjust;
}
