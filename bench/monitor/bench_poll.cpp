// One poll pass of the monitor on the simulated device: 27 tracked
// connections, 10 of them connected with interfaces whose counters grow.
// Counters: device files opened per pass (the history slot writes).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "monitor/CDataCenter.h"
#include "monitor/CTrafficMonitor.h"
#include "platform/base/Format.h"
#include "platform/fs/DeviceFs.h"
#include "platform/net/NetBackend.h"
#include "platform/net/NetBackendStore.h"
#include "platform/net/NetSim.h"
#include "platform/registry/Registry.h"

namespace {

// The model's base folder on the simulated device.
constexpr char16_t kProgramDir[] = u"\\Program Files\\Bytrove\\";

// The whole setup runs on each call, so each of the five repetitions gets a fresh root, registry
// and simulated network.
void BM_PollPass(benchmark::State& state) {
  char pattern[] = "/tmp/bytrove-bench-poll.XXXXXX";
  std::string root = mkdtemp(pattern);
  plat::SetDeviceRootForTest(root);
  plat::ResetRegistryForTest();
  plat::ResetNetBackendForTest();
  plat::SetNetBackendSetting(plat::NetBackendKind::Simulated);
  plat::CreateDirectory(u"\\Program Files");
  plat::CreateDirectory(kProgramDir);
  // Twenty-seven connections are added. The first ten are connected, each with address 10.0.i.1,
  // interface 10 + i, and counters set to grow at 20000 and 3000.
  for (int i = 0; i < 27; ++i) {
    std::u16string name = plat::Format(u"Connection %d", i);
    plat::NetSimAddConnection(name);
    if (i < 10) {
      std::uint32_t address = 0;
      plat::NetParseIpv4("10.0." + std::to_string(i) + ".1", address);
      plat::NetSimConnect(name, address, 10 + i);
      plat::NetSimSetRate(10 + i, 20000, 3000);
    }
  }
  {
    // This scope ends the model and the monitor before the backend and registry are reset and the
    // root is removed.
    auto model = std::make_unique<CDataCenter>(kProgramDir, 0);
    CTrafficMonitor monitor(model.get(), nullptr, false);
    // The first pass is kept out of both the timing and the open count.
    monitor.Poll();  // sessions open, interfaces found
    std::uint64_t opensBefore = plat::FileOpenCount();
    std::uint64_t passes = 0;
    for (auto _ : state) {
      monitor.Poll();
      ++passes;
    }
    state.counters["connections"] = model->GetConnectionCount();
    // Guarding against zero passes avoids dividing by zero.
    state.counters["file_opens_per_pass"] =
        static_cast<double>(plat::FileOpenCount() - opensBefore) / static_cast<double>(passes ? passes : 1);
  }
  plat::ResetNetBackendForTest();
  plat::ResetRegistryForTest();
  plat::SetDeviceRootForTest("");
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_PollPass)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
