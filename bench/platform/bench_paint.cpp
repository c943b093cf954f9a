// What one repaint of a Today line costs off-screen: a fresh painter and a
// line of figures that changed since the last paint, the same line again,
// and the gradient behind it. No display is needed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/win/Paint.h"

using namespace plat;

namespace {

std::u16string Figures(int n) {
  std::u16string s = u"今日: ";
  for (char c : std::to_string(100000 + n)) s += static_cast<char16_t>(c);
  s += u" KB 本月: 12.34 MB";
  return s;
}

void PaintTodayLine(int n) {
  MemorySurface surface(240, 24);
  Painter& p = surface.GetPainter();
  p.SelectFont(GetSystemFont());
  p.SetBkMode(TRANSPARENT);
  p.DrawText(Figures(n), Rect{28, 3, 230, 24}, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  benchmark::DoNotOptimize(surface.Surface());
}

void BM_TodayLineFreshPainter(benchmark::State& state) {
  const bool changing = state.range(0) != 0;
  int n = 0;
  for (auto _ : state) PaintTodayLine(changing ? n++ : 0);
}
BENCHMARK(BM_TodayLineFreshPainter)->ArgName("changing")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same after a pause, as the Today screen paints: every two seconds,
// with the caches of the processor gone cold in between.
void BM_TodayLineAfterPause(benchmark::State& state) {
  int n = 0;
  PaintTodayLine(n++);  // fonts loaded
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
    auto t0 = std::chrono::steady_clock::now();
    PaintTodayLine(n++);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
BENCHMARK(BM_TodayLineAfterPause)->ArgName("pause_ms")->Arg(200)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

void BM_GradientRows(benchmark::State& state) {
  MemorySurface surface(240, 40);
  for (auto _ : state) {
    Painter& p = surface.GetPainter();
    for (int y = 0; y < 40; ++y) p.FillRect({0, y, 240, y + 1}, Rgb(14, 46 + y, 98 + y));
    benchmark::DoNotOptimize(surface.Surface());
  }
}
BENCHMARK(BM_GradientRows)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
