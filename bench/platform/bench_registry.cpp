// Cost of one registry call: every call locks the hive file and checks
// whether another process replaced it; a write also writes the whole hive.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"

namespace {

using namespace plat;

std::u16string Name(int i) {
  std::u16string name = u"v";
  name += static_cast<char16_t>(u'a' + i % 26);
  name += static_cast<char16_t>(u'0' + i / 26);
  return name;
}

// A hive of the given number of values under one key, in a fresh root.
struct Device {
  explicit Device(int values) {
    char pattern[] = "/tmp/bytrove-bench-XXXXXX";
    root = ::mkdtemp(pattern);
    SetDeviceRootForTest(root);
    ResetRegistryForTest();
    key.Create(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Providers\\{x}\\Connections\\GPRS");
    for (int i = 0; i < values; ++i) RegSetDword(key.Get(), Name(i), i);
  }
  ~Device() {
    key.Close();
    ResetRegistryForTest();
    SetDeviceRootForTest("");
    std::filesystem::remove_all(root);
  }
  std::string root;
  RegKey key;
};

void BM_QueryDword(benchmark::State& state) {
  Device device(static_cast<int>(state.range(0)));
  std::uint32_t v = 0;
  for (auto _ : state) {
    RegQueryDword(device.key.Get(), u"va0", &v);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_QueryDword)->Arg(10)->Arg(200);

// Reading after another process wrote: the hive is parsed again.
void BM_QueryAfterForeignWrite(benchmark::State& state) {
  Device device(static_cast<int>(state.range(0)));
  std::uint32_t v = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetRegistryForTest();  // the same work as finding a replaced hive
    HKEY key = 0;
    state.ResumeTiming();
    RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Providers\\{x}\\Connections\\GPRS", &key);
    RegQueryDword(key, u"va0", &v);
    RegCloseKey(key);
  }
}
BENCHMARK(BM_QueryAfterForeignWrite)->Arg(10)->Arg(200);

void BM_SetDword(benchmark::State& state) {
  Device device(static_cast<int>(state.range(0)));
  std::uint32_t i = 0;
  for (auto _ : state) RegSetDword(device.key.Get(), u"va0", ++i);
}
BENCHMARK(BM_SetDword)->Arg(10)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
