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
#include "monitor/CDataCenter.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"

namespace {

constexpr int kPerDay = 50;
constexpr int kYearDays = 365;
constexpr char16_t kDir[] = u"\\Program Files\\Bytrove\\";

struct Fixture {
  std::string root;
  std::int64_t end = 0;  // the moment the report looks back from
  std::unique_ptr<CDataCenter> model;

  Fixture() {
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
  ~Fixture() {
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
