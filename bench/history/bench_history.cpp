// Totals and the once-a-second slot write on a history file of 1,000,000
// committed sessions (32 MB, 50 sessions a day), read from the page cache.
// Each benchmark times single calls and reports their median and 99th
// percentile in microseconds as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <ctime>
#include <string>
#include <vector>

#include "bench/history/BenchWorkDir.h"
#include "history/CHistoryFile.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"

namespace {

using benchhistory::kDir;
using benchhistory::kPerDay;

constexpr int kRecords = 1000000;
constexpr char16_t kFile[] = u"\\Program Files\\Bytrove\\WorkDir\\GPRS.hst";

struct Fixture {
  benchhistory::BenchWorkDir dir;
  std::int64_t first = 0;
  int days = kRecords / kPerDay;

  Fixture() {
    first = benchhistory::NewYear(2000);
    benchhistory::WriteSessions(kFile, first, kRecords);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

double ThreadCpuMicros() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Times each call of `call` and reports percentiles of wall time and, since
// a shared machine preempts the thread in the middle of calls, of the
// thread's own CPU time.
template <class F>
void TimeCalls(benchmark::State& state, F call) {
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    const double c0 = ThreadCpuMicros();
    const auto t0 = std::chrono::steady_clock::now();
    call();
    const auto t1 = std::chrono::steady_clock::now();
    cpu.push_back(ThreadCpuMicros() - c0);
    wall.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  auto at = [](std::vector<double>& v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))];
  };
  state.counters["p50_us"] = at(wall, 0.50);
  state.counters["p99_us"] = at(wall, 0.99);
  state.counters["cpu_p50_us"] = at(cpu, 0.50);
  state.counters["cpu_p99_us"] = at(cpu, 0.99);
}

void BM_DayTotal(benchmark::State& state) {
  Fixture& fx = Shared();
  CHistoryFile file;
  file.SetPath(kFile);
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> day(0, fx.days - 1);
  std::uint64_t opens = plat::FileOpenCount();
  TimeCalls(state, [&] {
    HistoryRecord r;
    r.start = fx.first + static_cast<std::int64_t>(day(rng)) * 86400 + 43200;
    file.GetDayTotal(r);
    benchmark::DoNotOptimize(r);
  });
  state.counters["opens_per_call"] =
      static_cast<double>(plat::FileOpenCount() - opens) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DayTotal)->Iterations(20000);

void BM_PeriodTotal(benchmark::State& state) {
  Fixture& fx = Shared();
  CHistoryFile file;
  file.SetPath(kFile);
  std::mt19937 rng(2);
  std::uniform_int_distribution<int> day(40, fx.days - 40);
  std::uniform_int_distribution<int> settlement(1, 31);
  TimeCalls(state, [&] {
    HistoryRecord r;
    r.start = fx.first + static_cast<std::int64_t>(day(rng)) * 86400;
    file.GetPeriodTotal(r, settlement(rng));
    benchmark::DoNotOptimize(r);
  });
}
BENCHMARK(BM_PeriodTotal)->Iterations(5000);

void BM_UpdateSession(benchmark::State& state) {
  Shared();
  CDataCenter dc(kDir, 0);
  dc.AddConnection(u"GPRS");
  dc.StartSession(u"GPRS", plat::Now(), 0);
  std::uint32_t n = 0;
  TimeCalls(state, [&] {
    n += 1500;
    dc.UpdateSession(u"GPRS", n, n / 3);
  });
}
BENCHMARK(BM_UpdateSession)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
