// Windows, queues, sends, timers and nested loops inside one process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win/Automation.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"
#include "platform/win/X11Display.h"
#include "tests/platform/win/DisplayTest.h"

using namespace plat;

namespace {

struct Seen {
  std::uint32_t message;
  WParam w;
  LParam l;
  std::uint32_t thread;
};
std::vector<Seen> g_seen;
bool g_modalDone = false;

LResult RecordingProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  if (msg >= WM_USER || msg == WM_TIMER || msg == WM_CREATE || msg == WM_DESTROY)
    g_seen.push_back({msg, w, l, GetCurrentThreadId()});
  if (msg == WM_USER + 10) return static_cast<LResult>(w * 2);
  if (msg == WM_USER + 20) g_modalDone = true;
  return DefWindowProc(hwnd, msg, w, l);
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    g_seen.clear();
    WndClass wc;
    if (!GetClassInfo(u"RecordingClass", wc)) {
      ASSERT_TRUE(RegisterClass(WndClass{u"RecordingClass", RecordingProc}));
    }
    hwnd_ = CreateWindowEx(0, u"RecordingClass", u"recording window", WS_VISIBLE, 10, 10, 60, 40, 0, 0, nullptr,
                           nullptr);
    ASSERT_NE(hwnd_, 0u);
  }
  void TearDown() override {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  int Count(std::uint32_t message) {
    int n = 0;
    for (auto& s : g_seen) n += s.message == message;
    return n;
  }
  Hwnd hwnd_ = 0;
};

TEST_F(Windows, CarriesItsNamesAndIsFoundByTitleAndClass) {
  EXPECT_EQ(FindWindow(u"RecordingClass", u""), hwnd_);
  EXPECT_EQ(FindWindow(u"", u"recording window"), hwnd_);
  EXPECT_EQ(FindWindow(u"recordingclass", u"recording window"), hwnd_);  // class names ignore case
  EXPECT_EQ(FindWindow(u"RecordingClass", u"other"), 0u);
  ASSERT_TRUE(SetWindowText(hwnd_, u"流量 window"));
  EXPECT_EQ(FindWindow(u"", u"流量 window"), hwnd_);
  // The X properties, as X tools read them.
  EXPECT_EQ(x11::GetUtf8Property(hwnd_, "_NET_WM_NAME"), "流量 window");
}

// A window that stays above the rest (a message box) stays above an
// ordinary window shown or brought forward after it: the question the user
// must answer is never covered.
TEST_F(Windows, AWindowShownLaterStaysBelowATopmostOne) {
  Hwnd box = CreateWindowEx(WS_EX_TOPMOST, u"RecordingClass", u"box", WS_POPUP | WS_VISIBLE, 20, 20, 40, 30, 0, 0,
                            nullptr, nullptr);
  ASSERT_NE(box, 0u);
  Hwnd sheet = CreateWindowEx(0, u"RecordingClass", u"sheet", 0, 0, 0, 100, 100, 0, 0, nullptr, nullptr);
  ASSERT_NE(sheet, 0u);
  auto order = [] {
    std::vector<Hwnd> ours;
    for (Hwnd h : GetChildWindows(static_cast<Hwnd>(x11::Root()))) ours.push_back(h);
    return ours;  // bottom to top
  };
  auto above = [&](Hwnd upper, Hwnd lower) {
    const std::vector<Hwnd> o = order();
    auto u = std::find(o.begin(), o.end(), upper), l = std::find(o.begin(), o.end(), lower);
    return u != o.end() && l != o.end() && u > l;
  };
  ShowWindow(sheet, SW_SHOW);
  EXPECT_TRUE(above(box, sheet)) << "shown";
  BringWindowToTop(sheet);
  EXPECT_TRUE(above(box, sheet)) << "brought forward";
  DestroyWindow(sheet);
  DestroyWindow(box);
}

TEST_F(Windows, ChildrenHaveIdsRectsAndDieFirst) {
  Hwnd child = CreateWindowEx(0, u"RecordingClass", u"c", WS_CHILD | WS_VISIBLE, 5, 7, 20, 10, hwnd_, 42, nullptr,
                              nullptr);
  ASSERT_NE(child, 0u);
  EXPECT_EQ(GetParent(child), hwnd_);
  EXPECT_EQ(GetDlgItem(hwnd_, 42), child);
  long id = 0;
  EXPECT_TRUE(x11::GetCardinalProperty(child, "_BYTROVE_CONTROL_ID", &id, 1));
  EXPECT_EQ(id, 42);
  Rect r;
  ASSERT_TRUE(GetWindowRect(child, r));
  EXPECT_EQ(r, (Rect{15, 17, 35, 27}));
  Point p{0, 0};
  ClientToScreen(child, p);
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 17);
  EXPECT_EQ(SetWindowLong(child, GWL_USERDATA, 7), 0);
  EXPECT_EQ(GetWindowLong(child, GWL_USERDATA), 7);

  g_seen.clear();
  ASSERT_TRUE(DestroyWindow(hwnd_));
  hwnd_ = 0;
  EXPECT_FALSE(IsWindow(child));
  ASSERT_EQ(Count(WM_DESTROY), 2);  // the child's first
}

TEST_F(Windows, PostAndSendWithinAndAcrossThreads) {
  ASSERT_TRUE(PostMessage(hwnd_, WM_USER + 1, 5, -6));
  ASSERT_TRUE(wintest::PumpUntil([&] { return Count(WM_USER + 1) == 1; }));
  EXPECT_EQ(g_seen.back().l, -6);
  EXPECT_EQ(SendMessage(hwnd_, WM_USER + 10, 21, 0), 42);

  // A send from another thread runs on this thread and returns the result;
  // a post from it wakes the loop.
  std::uint32_t self = GetCurrentThreadId();
  LResult fromThread = 0;
  std::thread t([&] {
    fromThread = SendMessage(hwnd_, WM_USER + 10, 50, 0);
    PostMessage(hwnd_, WM_USER + 2, 0, 0);
  });
  ASSERT_TRUE(wintest::PumpUntil([&] { return Count(WM_USER + 2) == 1; }));
  t.join();
  EXPECT_EQ(fromThread, 100);
  for (auto& s : g_seen) EXPECT_EQ(s.thread, self);
}

TEST_F(Windows, TimersRepeatWithoutPilingUpAndStop) {
  ASSERT_NE(SetTimer(hwnd_, 3, 15), 0u);
  ASSERT_TRUE(wintest::PumpUntil([&] { return Count(WM_TIMER) >= 3; }));
  EXPECT_EQ(g_seen.back().w, 3u);
  // A loop that comes late gets one WM_TIMER, not one per period missed.
  usleep(100 * 1000);
  g_seen.clear();
  Msg m;
  int timers = 0;
  while (PeekMessage(m, 0, PM_REMOVE)) timers += m.message == WM_TIMER;
  EXPECT_EQ(timers, 1);
  EXPECT_TRUE(KillTimer(hwnd_, 3));
  EXPECT_FALSE(KillTimer(hwnd_, 3));
}

// A coalescable timer is never early, goes with a wake that comes after it
// is due, keeps its pace from its due times, and comes by itself at last.
TEST_F(Windows, CoalescableTimersShareWakesAndKeepTheirPace) {
  using namespace std::chrono;
  Msg m;
  while (PeekMessage(m, 0, PM_REMOVE)) DispatchMessage(m);
  g_seen.clear();
  const auto set = steady_clock::now();
  ASSERT_NE(SetCoalescableTimer(hwnd_, 4, 300, 5000), 0u);
  auto timersNow = [&] {
    int n = 0;
    while (PeekMessage(m, 0, PM_REMOVE)) {
      if (m.message == WM_TIMER && m.wParam == 4)
        ++n;
      else
        DispatchMessage(m);  // a paint left undone would come back forever
    }
    return n;
  };
  EXPECT_EQ(timersNow(), 0);  // not due yet
  std::this_thread::sleep_until(set + milliseconds(350));
  EXPECT_EQ(timersNow(), 1);  // due, and the thread is awake
  // Due again at 600 ms, not 300 ms after it was taken.
  std::this_thread::sleep_until(set + milliseconds(620));
  EXPECT_EQ(timersNow(), 1);
  // With nothing else to wake the thread, the wait ends with the timer.
  ASSERT_NE(SetCoalescableTimer(hwnd_, 4, 50, 100), 0u);
  ASSERT_TRUE(GetMessage(m));
  while (m.message != WM_TIMER) {
    DispatchMessage(m);
    ASSERT_TRUE(GetMessage(m));
  }
  EXPECT_EQ(m.wParam, 4u);
  EXPECT_TRUE(KillTimer(hwnd_, 4));
}

TEST_F(Windows, NestedLoopEndsFromInsideAndQuitReachesTheOuterLoop) {
  g_modalDone = false;
  PostMessage(hwnd_, WM_USER + 1, 0, 0);
  PostMessage(hwnd_, WM_USER + 20, 0, 0);  // ends the nested loop
  PostMessage(hwnd_, WM_USER + 3, 0, 0);   // stays for the outer loop
  EXPECT_TRUE(RunModalLoop(g_modalDone));
  EXPECT_EQ(Count(WM_USER + 1), 1);
  EXPECT_EQ(Count(WM_USER + 3), 0);
  ASSERT_TRUE(wintest::PumpUntil([&] { return Count(WM_USER + 3) == 1; }));

  g_modalDone = false;
  PostQuitMessage(4);
  EXPECT_FALSE(RunModalLoop(g_modalDone));
  Msg m;
  EXPECT_FALSE(GetMessage(m));  // the quit is put back
  EXPECT_EQ(m.wParam, 4u);
}

TEST_F(Windows, RegisteredMessagesAreStableAndDistinct) {
  std::uint32_t a = RegisterWindowMessage(u"SH_UIMETRIC_CHANGE");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage(u"SH_UIMETRIC_CHANGE"), a);
  EXPECT_NE(RegisterWindowMessage(u"OTHER_MESSAGE"), a);
  EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

TEST_F(Windows, StaleHandlesFail) {
  Hwnd gone = hwnd_;
  DestroyWindow(hwnd_);
  hwnd_ = 0;
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_FALSE(PostMessage(gone, WM_USER, 0, 0));
  EXPECT_EQ(CreateWindowEx(0, u"RecordingClass", u"x", WS_CHILD, 0, 0, 5, 5, gone, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(CreateWindowEx(0, u"NoSuchClass", u"x", 0, 0, 0, 5, 5, 0, 0, nullptr, nullptr), 0u);
}

class Counter : public WindowObject {
 public:
  int created = 0, commands = 0, finals = 0;
  bool refuse = false;

 protected:
  bool OnCreate(const CreateStruct&) override {
    ++created;
    return !refuse;
  }
  bool OnCommand(int id, int, Hwnd) override {
    commands += id;
    return true;
  }
  void OnFinalMessage() override { ++finals; }
};

TEST_F(Windows, ObjectsGetTypedHandlersAndCanRefuseCreation) {
  Counter c;
  ASSERT_TRUE(c.Create(0, u"", u"object window", WS_VISIBLE, {0, 0, 50, 50}, 0, 0));
  EXPECT_EQ(GetClassName(c.GetHwnd()), u"BytroveWindow");
  EXPECT_EQ(WindowObjectFromHandle(c.GetHwnd()), &c);
  SendMessage(c.GetHwnd(), WM_COMMAND, MakeWParam(8246, 0), 0);
  EXPECT_EQ(c.commands, 8246);
  SendMessage(c.GetHwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(c.GetHwnd(), 0u);
  EXPECT_EQ(c.finals, 1);

  Counter refused;
  refused.refuse = true;
  EXPECT_FALSE(refused.Create(0, u"", u"refused", 0, {0, 0, 5, 5}, 0, 0));
  EXPECT_EQ(refused.created, 1);
}

}  // namespace
