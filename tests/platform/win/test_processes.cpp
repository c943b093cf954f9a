// Two processes meeting through the X server: find by title, posts both
// ways, a child window inside another process's window, a stale window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/X11Display.h"
#include "tests/platform/win/DisplayTest.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

using namespace plat;

namespace {

std::vector<Msg> g_got;

LResult Proc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  if (msg >= WM_USER || msg == 0x004E) g_got.push_back(Msg{hwnd, msg, w, l, 0, {}});
  return DefWindowProc(hwnd, msg, w, l);
}

std::string PeerPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? n : 0);
  return path.substr(0, path.rfind('/')) + "/win_test_peer";
}

const Msg* Find(std::uint32_t message) {
  for (auto& m : g_got)
    if (m.message == message) return &m;
  return nullptr;
}

TEST(Processes, FindPostBothWaysChildInsideAndStaleWindow) {
  REQUIRE_DISPLAY();
  WndClass wc;
  if (!GetClassInfo(u"TwoProcessClass", wc)) {
    ASSERT_TRUE(RegisterClass(WndClass{u"TwoProcessClass", Proc}));
  }
  Hwnd self = CreateWindowEx(0, u"TwoProcessClass", u"test side", WS_VISIBLE, 100, 100, 120, 80, 0, 0, nullptr,
                             nullptr);
  ASSERT_NE(self, 0u);

  pid_t pid = fork();
  if (pid == 0) {
    std::string arg = std::to_string(self);
    std::string path = PeerPath();
    execl(path.c_str(), path.c_str(), arg.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);

  ASSERT_TRUE(wintest::PumpUntil([] { return Find(WM_USER + 1) != nullptr; }, 10000));
  Hwnd peer = static_cast<Hwnd>(Find(WM_USER + 1)->wParam);
  EXPECT_EQ(FindWindow(u"", u"peer window"), peer);
  EXPECT_EQ(FindWindow(u"PeerClass", u""), peer);
  EXPECT_EQ(GetWindowText(peer), u"peer window");

  // 32-bit payloads travel whole.
  ASSERT_TRUE(PostMessage(peer, WM_USER + 2, 0xFFFFFFF0u, 0));
  ASSERT_TRUE(wintest::PumpUntil([] { return Find(WM_USER + 3) != nullptr; }));
  EXPECT_EQ(Find(WM_USER + 3)->wParam, 0xFFFFFFF1u);

  ASSERT_TRUE(PostMessage(peer, WM_USER + 5, 0, 0));
  ASSERT_TRUE(wintest::PumpUntil([] { return Find(WM_USER + 4) != nullptr; }));
  Hwnd child = static_cast<Hwnd>(Find(WM_USER + 4)->wParam);
  ASSERT_NE(child, 0u);
  Rect r;
  ASSERT_TRUE(GetWindowRect(child, r));
  EXPECT_EQ(r, (Rect{105, 106, 135, 126}));
  EXPECT_EQ(GetClassName(child), u"PeerClass");
  EXPECT_TRUE(IsWindow(child));

  // Brought forward from here, the peer's window gets the keyboard.
  {
    x11::XLock lock;
    XSetInputFocus(x11::Dpy(), self, RevertToPointerRoot, CurrentTime);
  }
  ASSERT_TRUE(SetForegroundWindow(peer));
  {
    x11::XLock lock;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(x11::Dpy(), &focus, &revert);
    EXPECT_EQ(static_cast<Hwnd>(focus), peer);
  }

  // Destroying our window takes the peer's child with it.
  DestroyWindow(self);
  EXPECT_FALSE(IsWindow(child));

  ASSERT_TRUE(PostMessage(peer, WM_CLOSE, 0, 0));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(IsWindow(peer));
  // The server has told of the end by now: a post to the gone window fails,
  // although earlier posts to it went out without waiting for the server.
  EXPECT_FALSE(PostMessage(peer, WM_USER, 0, 0));
}

// A post as another process's would arrive: a ClientMessage through the server.
void PostAsAnotherProcess(Hwnd to, std::uint32_t message, long w, long l) {
  x11::XLock lock;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = to;
  ev.xclient.message_type = x11::MessageAtom();
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = message;
  ev.xclient.data.l[1] = w;
  ev.xclient.data.l[2] = l;
  XSendEvent(x11::Dpy(), to, False, NoEventMask, &ev);
  XFlush(x11::Dpy());
}

TEST(Processes, PointerMessagesFromOtherProcessesAreDropped) {
  REQUIRE_DISPLAY();
  WndClass wc;
  if (!GetClassInfo(u"TwoProcessClass", wc)) {
    ASSERT_TRUE(RegisterClass(WndClass{u"TwoProcessClass", Proc}));
  }
  Hwnd self = CreateWindowEx(0, u"TwoProcessClass", u"kept", 0, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
  g_got.clear();
  PostAsAnotherProcess(self, WM_SETTEXT, 0, 0x1234);          // would read a wild address
  PostAsAnotherProcess(self, WM_USER + 101, 0, 0x5678);       // a watermark request
  PostAsAnotherProcess(self, WM_USER + 7, -1, -2);            // plain numbers pass
  ASSERT_TRUE(wintest::PumpUntil([] { return Find(WM_USER + 7) != nullptr; }));
  EXPECT_EQ(Find(WM_USER + 7)->wParam, 0xFFFFFFFFu);
  EXPECT_EQ(Find(WM_USER + 7)->lParam, -2);
  EXPECT_EQ(Find(WM_USER + 101), nullptr);
  EXPECT_EQ(GetWindowText(self), u"kept");
  DestroyWindow(self);
}

// A private message declared as carrying addresses, posted by a second
// process with an address of nothing, never reaches the window; posted from
// inside the process it does.
TEST(Processes, DeclaredAddressMessagesFromAnotherProcessAreDropped) {
  REQUIRE_DISPLAY();
  constexpr std::uint32_t kRequest = WM_USER + 0x400;  // 0x0800
  constexpr std::uint32_t kMarker = WM_USER + 0x401;
  DeclareAddressMessage(kRequest);
  WndClass wc;
  if (!GetClassInfo(u"TwoProcessClass", wc)) {
    ASSERT_TRUE(RegisterClass(WndClass{u"TwoProcessClass", Proc}));
  }
  Hwnd self = CreateWindowEx(0, u"TwoProcessClass", u"target", 0, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
  ASSERT_NE(self, 0u);
  g_got.clear();
  pid_t pid = fork();
  if (pid == 0) {
    std::string arg = std::to_string(self);
    std::string path = PeerPath();
    execl(path.c_str(), path.c_str(), arg.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(wintest::PumpUntil([] { return Find(WM_USER + 1) != nullptr; }, 10000));
  Hwnd peer = static_cast<Hwnd>(Find(WM_USER + 1)->wParam);

  // The peer posts each back in this order; the marker comes last.
  for (std::uint32_t message : {kRequest, 0x004Eu, kMarker}) ASSERT_TRUE(PostMessage(peer, WM_USER + 6, message, 0));
  ASSERT_TRUE(wintest::PumpUntil([] { return Find(kMarker) != nullptr; }));
  EXPECT_EQ(static_cast<std::uint32_t>(Find(kMarker)->lParam), 0xDEADBEE0u) << "plain numbers pass";
  EXPECT_EQ(Find(kRequest), nullptr);
  EXPECT_EQ(Find(0x004E), nullptr) << "WM_NOTIFY carries a record by address";

  ASSERT_TRUE(PostMessage(self, kRequest, 1, 2));
  ASSERT_TRUE(wintest::PumpUntil([] { return Find(WM_USER + 0x400) != nullptr; }));

  ASSERT_TRUE(PostMessage(peer, WM_CLOSE, 0, 0));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  DestroyWindow(self);
}

// What this process keeps of other programs' windows (class, title, place)
// and of the screen's size follows every change those programs make, with
// no request of ours: a second connection to the server stands for them.
TEST(OtherPrograms, KeptWindowFactsFollowTheirChanges) {
  REQUIRE_DISPLAY();
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  ::Window root = DefaultRootWindow(other);
  // The list of windows a search keeps follows windows made after it.
  EXPECT_EQ(FindWindow(u"KeptFactsProbe", u""), 0u);
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  ::Window w = XCreateWindow(other, root, 30, 40, 50, 60, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect, &attrs);
  char cls[] = "KeptFactsProbe";
  XClassHint hint{cls, cls};
  XSetClassHint(other, w, &hint);
  XStoreName(other, w, "first");
  XSync(other, False);
  const Hwnd hwnd = static_cast<Hwnd>(w);

  EXPECT_EQ(FindWindow(u"KeptFactsProbe", u"first"), hwnd);
  Rect r;
  ASSERT_TRUE(GetWindowRect(hwnd, r));
  EXPECT_EQ(r, (Rect{30, 40, 80, 100}));
  const int width = GetSystemMetrics(SM_CXSCREEN);

  XStoreName(other, w, "second");
  XMoveResizeWindow(other, w, 5, 6, 70, 20);
  long size[2] = {width + 111, 777};
  XChangeProperty(other, root, XInternAtom(other, "_BYTROVE_DEVICE_SCREEN", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(size), 2);
  XSync(other, False);
  EXPECT_TRUE(wintest::PumpUntil([&] { return FindWindow(u"KeptFactsProbe", u"second") == hwnd; }));
  EXPECT_EQ(FindWindow(u"KeptFactsProbe", u"first"), 0u);
  EXPECT_TRUE(wintest::PumpUntil([&] { return GetWindowRect(hwnd, r) && r == Rect{5, 6, 75, 26}; }));
  EXPECT_TRUE(wintest::PumpUntil([&] { return GetSystemMetrics(SM_CXSCREEN) == width + 111; }));

  // Of two such windows the one on top is found, as the stack changes.
  ::Window second = XCreateWindow(other, root, 0, 0, 10, 10, 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect, &attrs);
  XSetClassHint(other, second, &hint);
  XMapRaised(other, second);
  XMapRaised(other, w);
  XSync(other, False);
  EXPECT_TRUE(wintest::PumpUntil([&] { return FindWindow(u"KeptFactsProbe", u"") == hwnd; }));
  XRaiseWindow(other, second);
  XSync(other, False);
  EXPECT_TRUE(wintest::PumpUntil([&] { return FindWindow(u"KeptFactsProbe", u"") == static_cast<Hwnd>(second); }));
  XDestroyWindow(other, second);

  XDeleteProperty(other, root, XInternAtom(other, "_BYTROVE_DEVICE_SCREEN", False));
  XDestroyWindow(other, w);
  XSync(other, False);
  EXPECT_TRUE(wintest::PumpUntil([&] { return GetSystemMetrics(SM_CXSCREEN) == width; }));
  EXPECT_TRUE(wintest::PumpUntil([&] { return FindWindow(u"KeptFactsProbe", u"") == 0; }));
  EXPECT_FALSE(GetWindowRect(hwnd, r));
  XCloseDisplay(other);
}

}  // namespace
