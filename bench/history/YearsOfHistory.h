// A year of sessions at 50 a day, twice: in a file holding that year alone
// and in one holding ten years, under a device root of its own, with the
// model knowing both connections ("OneYear", "TenYears"). The report
// benchmarks look back one year from `end`.
#pragma once

#include <cstdint>
#include <memory>

#include "bench/history/BenchWorkDir.h"
#include "monitor/CDataCenter.h"

namespace benchhistory {

constexpr int kYearDays = 365;

struct YearsOfHistory {
  BenchWorkDir dir;
  std::int64_t end = 0;  // the moment the report looks back from
  std::unique_ptr<CDataCenter> model;

  YearsOfHistory() {
    end = NewYear(2020);
    Write(u"\\Program Files\\Bytrove\\WorkDir\\OneYear.hst", kYearDays);
    Write(u"\\Program Files\\Bytrove\\WorkDir\\TenYears.hst", 10 * kYearDays);
    model = std::make_unique<CDataCenter>(kDir, 0);
    model->AddConnection(u"OneYear");
    model->AddConnection(u"TenYears");
  }
  ~YearsOfHistory() { model.reset(); }

  // `days` days of sessions ending at `end`.
  void Write(const char16_t* path, int days) const {
    WriteSessions(path, end - static_cast<std::int64_t>(days) * 86400, static_cast<std::size_t>(days) * kPerDay);
  }
};

}  // namespace benchhistory
