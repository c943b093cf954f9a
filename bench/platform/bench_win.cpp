// The window layer's costs: a message round trip between two processes and
// a full repaint of a 240x320 window with twenty text controls.
// Run on an X display (Xvfb is enough).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"
#include "platform/win/X11Display.h"

using namespace plat;

namespace {

// Holds argv[0], stored by main, so that the forked child can exec this same binary in its echo
// mode.
std::string g_self;

// The other process: echoes WM_USER+2 to its parent as WM_USER+3.
Hwnd g_parent = 0;
// Window procedure of the child's window. A WM_CLOSE from the parent ends the child's message loop
// through PostQuitMessage.
LResult EchoProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  if (msg == WM_USER + 2) {
    PostMessage(g_parent, WM_USER + 3, w, 0);
    return 0;
  }
  if (msg == WM_CLOSE) PostQuitMessage(0);
  return DefWindowProc(hwnd, msg, w, l);
}

// This is the child's side. It announces its own window to the parent in WM_USER+1's wParam, then
// pumps messages until WM_CLOSE. It returns 1 when the window cannot be created or the
// announcement cannot be posted.
int RunEcho(Hwnd parent) {
  g_parent = parent;
  RegisterClass(WndClass{u"BenchEcho", EchoProc});
  Hwnd self = CreateWindowEx(0, u"BenchEcho", u"bench echo", 0, 0, 0, 1, 1, 0, 0, nullptr, nullptr);
  if (!self || !PostMessage(parent, WM_USER + 1, self, 0)) return 1;
  return RunMessageLoop();
}

// Every other message is dispatched while waiting, so the home window keeps being served. If
// GetMessage returns false, the last message read comes back instead of the awaited one.
Msg WaitFor(std::uint32_t message) {
  Msg m;
  while (GetMessage(m) && m.message != message) DispatchMessage(m);
  return m;
}

void BM_PostRoundTripAcrossProcesses(benchmark::State& state) {
  if (!HasDisplay()) {
    state.SkipWithError("no X display");
    return;
  }
  RegisterClass(WndClass{u"BenchHome", DefWindowProc});
  Hwnd home = CreateWindowEx(0, u"BenchHome", u"bench home", 0, 0, 0, 1, 1, 0, 0, nullptr, nullptr);
  // The child execs this binary with the home window's handle as decimal text; main reads it back
  // with strtoul.
  pid_t pid = fork();
  if (pid == 0) {
    std::string arg = std::to_string(home);
    execl(g_self.c_str(), g_self.c_str(), "--echo", arg.c_str(), nullptr);
    // Reached only when execl fails; _exit leaves without running the copied parent's atexit
    // handlers or flushing its stdio buffers.
    _exit(127);
  }
  // Blocks until the child reports its window, so nothing is posted before the echo window exists.
  Hwnd echo = static_cast<Hwnd>(WaitFor(WM_USER + 1).wParam);
  WParam n = 0;
  // Each iteration posts once to the child and waits for its reply, so the measured time covers
  // two deliveries across processes.
  for (auto _ : state) {
    PostMessage(echo, WM_USER + 2, ++n, 0);
    Msg m = WaitFor(WM_USER + 3);
    benchmark::DoNotOptimize(m.wParam);
  }
  // WM_CLOSE makes the child leave its loop; waitpid then reaps the child before the home window
  // is destroyed.
  PostMessage(echo, WM_CLOSE, 0, 0);
  waitpid(pid, nullptr, 0);
  DestroyWindow(home);
}
BENCHMARK(BM_PostRoundTripAcrossProcesses)->UseRealTime();

class Label : public WindowObject {
 public:
  explicit Label(std::u16string text) : text_(std::move(text)) {}

 protected:
  // Draws across the whole client area and ignores the update rectangle it is passed.
  void OnPaint(Painter& p, const Rect&) override {
    Rect r;
    GetClientRect(GetHwnd(), r);
    p.SetBkMode(TRANSPARENT);
    p.DrawText(text_, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }

 private:
  std::u16string text_;
};

void BM_FullRepaintTwentyTextControls(benchmark::State& state) {
  if (!HasDisplay()) {
    state.SkipWithError("no X display");
    return;
  }
  WindowObject frame;
  frame.Create(0, u"", u"bench frame", WS_VISIBLE, {0, 0, 240, 320}, 0, 0);
  std::vector<std::unique_ptr<Label>> labels;
  for (int i = 0; i < 20; ++i) {
    // Labels are 14 pixels tall and placed every 15 pixels, so the twenty of them span rows 4 to
    // 303 of the 320-pixel frame (i = 19 gives 289 to 303).
    labels.push_back(std::make_unique<Label>(u"本月流量 " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
                                             u" 123.45 MB"));
    labels.back()->Create(0, u"", u"", WS_CHILD | WS_VISIBLE, {4, 4 + i * 15, 236, 18 + i * 15}, frame.GetHwnd(),
                          static_cast<std::uint32_t>(100 + i));
  }
  // One paint before timing starts, so the first iteration does not also pay for the initial
  // display.
  UpdateWindow(frame.GetHwnd());
  for (auto _ : state) {
    // Invalidating every child as well as the frame makes the update run each label's OnPaint.
    InvalidateRect(frame.GetHwnd(), nullptr, true);
    for (auto& l : labels) InvalidateRect(l->GetHwnd(), nullptr, true);
    UpdateWindow(frame.GetHwnd());
    x11::XLock lock;
    // XSync blocks until the server has handled all requests, so the time includes the drawing
    // itself; it is called under the layer's display lock.
    XSync(x11::Dpy(), False);  // the server has drawn it all
  }
}
BENCHMARK(BM_FullRepaintTwentyTextControls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  g_self = argv[0];
  // Echo mode: argv[2] is the parent's window handle. Base 0 lets strtoul accept the decimal text
  // written before the exec.
  if (argc == 3 && !std::strcmp(argv[1], "--echo")) return RunEcho(static_cast<Hwnd>(std::strtoul(argv[2], nullptr, 0)));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
