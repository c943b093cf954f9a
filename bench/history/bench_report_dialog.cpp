// The report dialog at scale, on an X display (Xvfb is enough): a year of
// sessions at 50 a day (18,250 rows) shown one row per session, from a file
// holding that year alone and from one holding ten years.
//   - Open: from constructing the dialog to its first paint on the server
//     (the list filled, the dialog and its menu bar drawn, XSync).
//   - Scroll: with the list filled, one step and its repaint on the server:
//     a page down by key, a press on the bar below the thumb, the stylus
//     dragged one row, the thumb dragged to the middle.
// The two files are measured alternately in the same run; each benchmark
// reports the median, minimum, maximum and 99th percentile in milliseconds
// of both and the ratio of the medians (ten years over one); the time
// column of a scroll benchmark is the mean of its one-year steps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/CReportDlg.h"
#include "history/HistoryRecord.h"
#include "bench/history/YearsOfHistory.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Time.h"
#include "platform/controls/Dialog.h"
#include "platform/controls/ListView.h"
#include "platform/controls/ScrollBar.h"
#include "platform/fs/DeviceFs.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/X11Display.h"

namespace {

using Clock = std::chrono::steady_clock;

using Fixture = benchhistory::YearsOfHistory;
using benchhistory::kYearDays;

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// The server has drawn everything asked of it.
void Sync() {
  plat::x11::XLock lock;
  XSync(plat::x11::Dpy(), False);
}

// Paints what is pending in the dialog, its controls and its menu bar.
void PaintNow(plat::Dialog& d) {
  plat::UpdateWindow(d.GetHwnd());
  if (d.GetMenuBar()) plat::UpdateWindow(d.GetMenuBar());
  Sync();
}

// Runs the year's per-session report over `connection`; `inside` is called
// within the dialog's loop, before any message of it was handled.
int RunYearReport(const std::u16string& connection, const std::function<void(CDetailDlg&)>& inside) {
  Fixture& fx = Shared();
  CDetailDlg dlg(fx.model.get());
  dlg.SetSubject(kReportConnection, connection);
  dlg.SetCustomRange(fx.end - kYearDays * std::int64_t{86400}, fx.end);
  plat::SetDialogHookForTest([&](plat::Dialog& d) {
    inside(static_cast<CDetailDlg&>(d));
    d.EndDialog(plat::IDOK);
  });
  const int result = dlg.DoModal();
  plat::SetDialogHookForTest({});
  return result;
}

// This thread's processor time: a slow step that used little of it waited
// for the processor or the X server rather than worked.
double CpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Figures {
  std::vector<double> ms;
  double slowestCpuMs = 0;  // the processor time of the slowest step
  double slowestMs = 0;
  void Add(double wall, double cpu) {
    ms.push_back(wall);
    if (wall > slowestMs) {
      slowestMs = wall;
      slowestCpuMs = cpu;
    }
  }
  double Pick(double q) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
  }
};

void Report(benchmark::State& state, Figures& one, Figures& ten) {
  state.counters["1y_p50_ms"] = one.Pick(0.5);
  state.counters["1y_min_ms"] = one.Pick(0);
  state.counters["1y_p99_ms"] = one.Pick(0.99);
  state.counters["1y_max_ms"] = one.Pick(1);
  state.counters["10y_p50_ms"] = ten.Pick(0.5);
  state.counters["10y_min_ms"] = ten.Pick(0);
  state.counters["10y_p99_ms"] = ten.Pick(0.99);
  state.counters["10y_max_ms"] = ten.Pick(1);
  state.counters["1y_max_cpu_ms"] = one.slowestCpuMs;
  state.counters["10y_max_cpu_ms"] = ten.slowestCpuMs;
  state.counters["10y_over_1y"] = one.Pick(0.5) > 0 ? ten.Pick(0.5) / one.Pick(0.5) : 0;
}

bool NeedDisplay(benchmark::State& state) {
  if (plat::HasDisplay()) return true;
  state.SkipWithError("no X display");
  return false;
}

// Creating the dialog to its first paint on the server, the two files in turn.
void BM_ReportOpenToFirstPaint(benchmark::State& state) {
  if (!NeedDisplay(state)) return;
  Shared();
  Figures one, ten;
  std::size_t rows = 0;
  for (auto _ : state) {
    for (int file = 0; file < 2; ++file) {
      const auto t0 = Clock::now();
      const double c0 = CpuMs();
      double ms = 0, cpu = 0;
      RunYearReport(file ? u"TenYears" : u"OneYear", [&](CDetailDlg& d) {
        PaintNow(d);
        ms = Ms(t0);
        cpu = CpuMs() - c0;
        rows = d.Rows().size();
      });
      (file ? ten : one).Add(ms, cpu);
    }
  }
  state.counters["rows"] = static_cast<double>(rows);
  Report(state, one, ten);
}
BENCHMARK(BM_ReportOpenToFirstPaint)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// One scroll step with the list filled, `step` given the list; its repaint
// on the server is part of the time. Each file gets the same steps.
void ScrollSteps(benchmark::State& state, const std::function<void(plat::ListView&, int)>& step) {
  if (!NeedDisplay(state)) return;
  Shared();
  Figures figures[2];
  int top[2] = {0, 0};
  for (int file = 0; file < 2; ++file) {
    RunYearReport(file ? u"TenYears" : u"OneYear", [&](CDetailDlg& d) {
      PaintNow(d);
      auto* list = d.GetItem<plat::ListView>(CDetailDlg::kList);
      if (!list) return;
      plat::SetFocus(list->GetHwnd());
      PaintNow(d);
      for (int i = 0; i < static_cast<int>(state.max_iterations); ++i) {
        const auto t0 = Clock::now();
        const double c0 = CpuMs();
        step(*list, i);
        PaintNow(d);
        figures[file].Add(Ms(t0), CpuMs() - c0);
      }
      top[file] = list->GetTopIndex();
    });
  }
  // The time column: the one-year steps as measured above.
  std::size_t i = 0;
  for (auto _ : state) state.SetIterationTime(i < figures[0].ms.size() ? figures[0].ms[i++] / 1e3 : 0);
  state.counters["last_top_1y"] = top[0];
  state.counters["last_top_10y"] = top[1];
  Report(state, figures[0], figures[1]);
}

void BM_ReportScrollPageDownKey(benchmark::State& state) {
  ScrollSteps(state, [](plat::ListView& list, int) {
    plat::SendMessage(list.GetHwnd(), plat::WM_KEYDOWN, plat::VK_NEXT, 0);
  });
}
BENCHMARK(BM_ReportScrollPageDownKey)->Iterations(200)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ReportScrollBarPage(benchmark::State& state) {
  ScrollSteps(state, [](plat::ListView& list, int) {
    const plat::Rect bar = list.VScrollRect();
    const plat::Point pt{(bar.left + bar.right) / 2, bar.bottom - 3};  // below the thumb
    const plat::LParam at = plat::MakeLParam(pt.x, pt.y);
    plat::SendMessage(list.GetHwnd(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
    plat::SendMessage(list.GetHwnd(), plat::WM_LBUTTONUP, 0, at);
  });
}
BENCHMARK(BM_ReportScrollBarPage)->Iterations(200)->Unit(benchmark::kMillisecond)->UseManualTime();

// The stylus held on the rows and moved up by one row per step.
void BM_ReportScrollStylusRow(benchmark::State& state) {
  ScrollSteps(state, [](plat::ListView& list, int i) {
    plat::Rect row;
    list.GetItemRect(list.GetTopIndex(), row);
    const int h = row.Height();
    const int x = 40, y0 = list.VScrollRect().bottom - 2;
    if (i == 0) plat::SendMessage(list.GetHwnd(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MakeLParam(x, y0));
    // Moving up and down over three rows keeps the press on the list.
    const int k = i % 6 < 3 ? i % 6 + 1 : 6 - i % 6 - 1;
    plat::SendMessage(list.GetHwnd(), plat::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::MakeLParam(x, y0 - k * h));
  });
}
BENCHMARK(BM_ReportScrollStylusRow)->Iterations(200)->Unit(benchmark::kMillisecond)->UseManualTime();

// The thumb taken and dragged to a new place each step (a long jump).
void BM_ReportScrollThumbDrag(benchmark::State& state) {
  ScrollSteps(state, [](plat::ListView& list, int i) {
    const plat::Rect bar = list.VScrollRect();
    const int x = (bar.left + bar.right) / 2;
    // Take the thumb by its middle wherever it is.
    int start = 0, thumb = 0;
    plat::ScrollThumb({0, list.GetItemCount(), list.GetCountPerPage(), list.GetTopIndex()}, bar.Height(), start, thumb);
    const int thumbY = bar.top + start + thumb / 2;
    plat::SendMessage(list.GetHwnd(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MakeLParam(x, thumbY));
    const int to = bar.top + (i * 37 % std::max(1, bar.Height()));
    plat::SendMessage(list.GetHwnd(), plat::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::MakeLParam(x, to));
    plat::SendMessage(list.GetHwnd(), plat::WM_LBUTTONUP, 0, plat::MakeLParam(x, to));
  });
}
BENCHMARK(BM_ReportScrollThumbDrag)->Iterations(200)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
