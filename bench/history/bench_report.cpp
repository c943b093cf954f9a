// The report's data at scale: a year of sessions at 50 a day (18,250 rows)
// read from the history file and turned into the list's rows, once from a
// file holding that year alone and once from one holding ten years. The
// reader finds the year by binary search, so the older nine years should
// cost next to nothing. Reports the median and 99th percentile of a whole
// read in milliseconds. (Filling the list control itself is not timed here.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "history/CReportRows.h"
#include "history/CReportSource.h"
#include "history/HistoryRecord.h"
#include "bench/history/YearsOfHistory.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"

namespace {

using Fixture = benchhistory::YearsOfHistory;
using benchhistory::kYearDays;

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void ReportOfLastYear(benchmark::State& state, const std::u16string& connection) {
  Fixture& fx = Shared();
  std::vector<double> ms;
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    CReportSource source(fx.model.get());
    std::vector<std::u16string> slots;
    CReportRows report(kReportPerSession);
    for (const CReportSource::Entry& e : source.Read(kReportConnection, connection,
                                                     fx.end - kYearDays * std::int64_t{86400}, fx.end, slots))
      report.Feed(e.record, connection);
    report.Flush();
    rows = report.Rows().size();
    benchmark::DoNotOptimize(rows);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_ReportYearFromOneYear(benchmark::State& state) { ReportOfLastYear(state, u"OneYear"); }
void BM_ReportYearFromTenYears(benchmark::State& state) { ReportOfLastYear(state, u"TenYears"); }
BENCHMARK(BM_ReportYearFromOneYear)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportYearFromTenYears)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
