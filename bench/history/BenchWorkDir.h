// What the history benchmarks stand on: a device root of their own under
// /tmp with the program's work folder, in China's time zone, and history
// files of 50 sessions a day written in one go.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "history/HistoryRecord.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"

namespace benchhistory {

constexpr int kPerDay = 50;
constexpr char16_t kDir[] = u"\\Program Files\\Bytrove\\";

struct BenchWorkDir {
  std::string root;

  BenchWorkDir() {
    setenv("TZ", "CST-8", 1);
    tzset();
    char pattern[] = "/tmp/bytrove_bench_XXXXXX";
    root = mkdtemp(pattern);
    plat::SetDeviceRootForTest(root);
    plat::CreateDirectory(u"\\Program Files");
    plat::CreateDirectory(kDir);
    plat::CreateDirectory(u"\\Program Files\\Bytrove\\WorkDir");
  }
  ~BenchWorkDir() {
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root);
  }
  BenchWorkDir(const BenchWorkDir&) = delete;
  BenchWorkDir& operator=(const BenchWorkDir&) = delete;
};

// Local midnight of the first of January of `year`.
inline std::int64_t NewYear(int year) {
  plat::SystemTime st;
  st.year = year;
  st.month = 1;
  st.day = 1;
  return plat::LocalToTime(st);
}

// `records` committed sessions from `first`, 50 a day, behind an empty slot.
inline void WriteSessions(const char16_t* path, std::int64_t first, std::size_t records) {
  std::vector<unsigned char> bytes((records + 1) * kHistoryRecordSize);
  for (std::size_t i = 0; i < records; ++i) {
    HistoryRecord r;
    r.start = first + static_cast<std::int64_t>(i / kPerDay) * 86400 + static_cast<std::int64_t>(i % kPerDay) * 1700;
    r.received = 1000 + static_cast<std::uint32_t>(i % 977);
    r.sent = 300 + static_cast<std::uint32_t>(i % 131);
    r.online = 600;
    EncodeHistoryRecord(r, bytes.data() + (i + 1) * kHistoryRecordSize);
  }
  auto f = plat::File::Open(path, "wb");
  f->Write(bytes.data(), bytes.size());
}

}  // namespace benchhistory
