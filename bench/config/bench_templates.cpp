// Expanding the Today item's Connected template and a plan page's templates
// against a model whose two history files hold a year of sessions, with the
// day and month caches warm. The counter "opens" is the number of files
// opened per expansion: it must stay 0.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/DisplayTemplate.h"
#include "history/HistoryRecord.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"
#include "tariff/PlanStore.h"
#include "tariff/UnitCode.h"

namespace {

// Device paths for the program folder and its work folder; the work folder holds one history file
// per connection, named after the connection with ".hst" appended.
constexpr char16_t kDir[] = u"\\Program Files\\Bytrove\\";
constexpr char16_t kWorkDir[] = u"\\Program Files\\Bytrove\\WorkDir\\";

// A year of sessions, eight a day, written straight into a history file:
// the empty slot, then the records in start order.
void WriteYearOfHistory(const std::u16string& name, std::int64_t now) {
  auto f = plat::File::Open(kWorkDir + name + u".hst", "wb");
  // The buffer starts with one zeroed record, the empty slot that comes before the committed
  // records.
  std::vector<unsigned char> bytes(kHistoryRecordSize, 0);
  const std::int64_t first = now - 365 * 86400;
  // Stepping by three hours gives eight sessions a day, about 2,920 for the year. The loop stops
  // an hour before now, so every record starts before the live sessions that the fixture opens at
  // now - 300 and now - 60.
  for (std::int64_t t = first; t < now - 3600; t += 3 * 3600) {
    HistoryRecord r;
    r.start = t;
    // The remainder modulo 7919 varies each record's received count between 150000 and 157918.
    r.received = 150000 + static_cast<std::uint32_t>(t % 7919);
    r.sent = 20000;
    r.online = 1200;
    unsigned char rec[kHistoryRecordSize];
    EncodeHistoryRecord(r, rec);
    bytes.insert(bytes.end(), rec, rec + kHistoryRecordSize);
  }
  // The whole file goes out in a single write.
  f->Write(bytes.data(), bytes.size());
}

// Shared by every benchmark through Model(); it owns the temporary device root and the model built
// over it.
struct Fixture {
  std::string root;
  std::unique_ptr<CDataCenter> model;

  Fixture() {
    char tmpl[] = "/tmp/bytrove-bench-XXXXXX";
    root = mkdtemp(tmpl);
    // Device paths resolve under the new root from here on. Directories are created parent first.
    plat::SetDeviceRootForTest(root);
    plat::CreateDirectory(u"\\Program Files");
    plat::CreateDirectory(kDir);
    plat::CreateDirectory(kWorkDir);
    const std::int64_t now = plat::Now();
    // Both history files are written before the model is built and given the two connections.
    WriteYearOfHistory(u"CMNET", now);
    WriteYearOfHistory(u"CMWAP", now);
    model = std::make_unique<CDataCenter>(kDir, 0);
    model->AddConnection(u"CMNET");
    model->AddConnection(u"CMWAP");

    TariffPlan plan;
    // This name is the one the plan tags in kMonth, kUsage and kCost refer to.
    SetPlanText(plan.name, u"动感地带");
    SetPlanText(plan.Connection[0], u"CMNET");
    SetPlanText(plan.Connection[1], u"CMWAP");
    plan.FreeFlow = 30;
    plan.FreeFlowR = kUnitMB;
    plan.FreeMoney = 5;
    plan.FreeMoneyR = kUnitYuan;
    plan.CountDay = 15;
    plan.OverBy = 1;
    plan.OverFlow = 1;
    plan.OverFlowR = kUnitKB;
    plan.OverFlowCost = 1;
    plan.OverFlowCostR = kUnitFen;
    // The plan store is changed while the model is locked.
    model->Lock();
    model->Plans()->Add(plan);
    model->Unlock();

    // A live session with traffic on each connection gives the current-session tags such as those
    // in kFigures real figures.
    model->StartSession(u"CMNET", now - 300, 0x0100000A);
    model->UpdateSession(u"CMNET", 3000000, 250000);
    model->StartSession(u"CMWAP", now - 60, 0x0200000A);
    model->UpdateSession(u"CMWAP", 40000, 9000);
  }
  ~Fixture() {
    // The model is destroyed while the device root is still set and before its directory is
    // removed.
    model.reset();
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root);
  }
};

// A function-local static, so the fixture is built once, on first use, and is destroyed at exit.
Fixture& Model() {
  static Fixture fixture;
  return fixture;
}

void Run(benchmark::State& state, const std::vector<std::u16string>& templates) {
  CDataCenter& model = *Model().model;
  // The untimed first pass fills the caches. The file-open count is read only after it, so the
  // counter covers the timed loop alone.
  for (const auto& t : templates) benchmark::DoNotOptimize(Expand(t, model));  // warm the caches
  const std::uint64_t opens = plat::FileOpenCount();
  for (auto _ : state)
    for (const auto& t : templates) benchmark::DoNotOptimize(Expand(t, model));
  // kAvgIterations divides the total by the iteration count, so "opens" is the number of files
  // opened per pass over all the templates.
  state.counters["opens"] = benchmark::Counter(static_cast<double>(plat::FileOpenCount() - opens),
                                               benchmark::Counter::kAvgIterations);
}

void BM_TodayConnected(benchmark::State& state) {
  Run(state, {CSettings::DefaultTodayItem().connected});
}

const std::u16string kMonth = u"当月流量：<资费_动感地带_当月流量> / <资费_动感地带_包月流量>\n当月时长：<资费_动感地带_当月时长_小时>";
const std::u16string kUsage = u"<资费_动感地带_使用比例>";
const std::u16string kCost = u"当月费用：<资费_动感地带_当月费用>\n下一结算日：<资费_动感地带_下一结算日>";
const std::u16string kFigures =
    u"<连接_CMNET_当前流量>\n<连接_CMNET_发送>\n<连接_CMNET_接收>\n<连接_CMNET_当前时长>\n<连接_CMNET_速度>";

void BM_PlanMonth(benchmark::State& state) { Run(state, {kMonth}); }
void BM_PlanUsage(benchmark::State& state) { Run(state, {kUsage}); }
void BM_PlanCost(benchmark::State& state) { Run(state, {kCost}); }
void BM_PlanFigures(benchmark::State& state) { Run(state, {kFigures}); }
// All four plan-page templates are expanded in each iteration, so this covers the whole page.
void BM_PlanPageAllFour(benchmark::State& state) { Run(state, {kMonth, kUsage, kCost, kFigures}); }

}  // namespace

// Each benchmark runs five times, and only the aggregates over those runs are reported.
BENCHMARK(BM_TodayConnected)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanMonth)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanUsage)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanCost)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanFigures)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanPageAllFour)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
