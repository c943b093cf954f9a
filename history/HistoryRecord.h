// One session, or one day's or period's totals, as a history file stores it:
// 32 bytes, little-endian, no padding.
#pragma once

#include <cstddef>
#include <cstdint>

struct HistoryRecord {
  std::int64_t start = 0;         // seconds since 1970 (UTC); 0 marks an empty slot
  std::uint32_t received = 0;     // bytes
  std::uint32_t sent = 0;         // bytes
  std::uint32_t flowAdjust = 0;   // bytes taken off the billed data
  std::uint32_t online = 0;       // seconds
  std::uint32_t timeAdjust = 0;   // seconds taken off the billed time
  std::uint32_t reserved = 0;

  bool operator==(const HistoryRecord&) const = default;
};

constexpr std::size_t kHistoryRecordSize = 32;
static_assert(sizeof(HistoryRecord) == kHistoryRecordSize);

// The on-disk form is spelled out byte by byte so that the files read the
// same on any host.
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
  r.received = static_cast<std::uint32_t>(ReadLittleEndian(in + 8, 4));
  r.sent = static_cast<std::uint32_t>(ReadLittleEndian(in + 12, 4));
  r.flowAdjust = static_cast<std::uint32_t>(ReadLittleEndian(in + 16, 4));
  r.online = static_cast<std::uint32_t>(ReadLittleEndian(in + 20, 4));
  r.timeAdjust = static_cast<std::uint32_t>(ReadLittleEndian(in + 24, 4));
  r.reserved = static_cast<std::uint32_t>(ReadLittleEndian(in + 28, 4));
  return r;
}

// Adds the five counters of r to a totals record; each wraps at 2^32.
inline void AddToTotals(HistoryRecord& totals, const HistoryRecord& r) {
  totals.received += r.received;
  totals.sent += r.sent;
  totals.flowAdjust += r.flowAdjust;
  totals.online += r.online;
  totals.timeAdjust += r.timeAdjust;
}
