// A year of sessions at 50 a day, twice: in a file holding that year alone
// and in one holding ten years, under a device root of its own, with the
// model knowing both connections ("OneYear", "TenYears"). The report
// benchmarks look back one year from `end`.
#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "history/HistoryRecord.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"

namespace benchhistory {

constexpr int kPerDay = 50;
constexpr int kYearDays = 365;
constexpr char16_t kDir[] = u"\\Program Files\\Bytrove\\";

struct YearsOfHistory {
  std::string root;
  std::int64_t end = 0;  // the moment the report looks back from
  std::unique_ptr<CDataCenter> model;

  YearsOfHistory() {
    setenv("TZ", "CST-8", 1);
    tzset();
    char pattern[] = "/tmp/bytrove_bench_report_XXXXXX";
    root = mkdtemp(pattern);
    plat::SetDeviceRootForTest(root);
    plat::CreateDirectory(u"\\Program Files");
    plat::CreateDirectory(kDir);
    plat::CreateDirectory(u"\\Program Files\\Bytrove\\WorkDir");
    plat::SystemTime st;
    st.year = 2020;
    st.month = 1;
    st.day = 1;
    end = plat::LocalToTime(st);
    Write(u"\\Program Files\\Bytrove\\WorkDir\\OneYear.hst", kYearDays);
    Write(u"\\Program Files\\Bytrove\\WorkDir\\TenYears.hst", 10 * kYearDays);
    model = std::make_unique<CDataCenter>(kDir, 0);
    model->AddConnection(u"OneYear");
    model->AddConnection(u"TenYears");
  }
  ~YearsOfHistory() {
    model.reset();
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root);
  }

  // `days` days of sessions ending at `end`.
  void Write(const char16_t* path, int days) const {
    const std::int64_t first = end - static_cast<std::int64_t>(days) * 86400;
    const std::size_t records = static_cast<std::size_t>(days) * kPerDay;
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
};

}  // namespace benchhistory
