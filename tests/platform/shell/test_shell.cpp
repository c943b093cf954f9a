// The device shell as a process: its screen, the Today item library it
// loads (two ordinals only), refresh queries and the watermark, the rebuild,
// the tray callback, the start-up folder and the title bar following the
// keyboard focus.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/controls/Dialog.h"
#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shortcut.h"
#include "platform/shell/Today.h"
#include "platform/shell/TodayScreen.h"
#include "platform/shell/Tray.h"
#include "platform/win/Automation.h"
#include "platform/win/Message.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tests/platform/win/DisplayTest.h"
#include "tests/support/ChildProcess.h"

using namespace plat;

namespace {

std::vector<Msg> g_got;
// Run by the listener when posted kRunMessage, inside whatever loop runs
// then (a modal window's own).
std::function<void()> g_run;
constexpr std::uint32_t kRunMessage = WM_USER + 99;
LResult ListenerProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  if (msg == kRunMessage && g_run) {
    auto run = std::move(g_run);
    g_run = nullptr;
    run();
    return 0;
  }
  if (msg >= WM_USER) g_got.push_back(Msg{hwnd, msg, w, l, 0, {}});
  return DefWindowProc(hwnd, msg, w, l);
}
int Count(std::uint32_t message) {
  int n = 0;
  for (auto& m : g_got) n += m.message == message;
  return n;
}
const Msg* Last(std::uint32_t message) {
  for (auto it = g_got.rbegin(); it != g_got.rend(); ++it)
    if (it->message == message) return &*it;
  return nullptr;
}

std::string BuildDir() {
  if (const char* env = std::getenv("BYTROVE_BUILD_DIR")) return env;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? n : 0);
  for (int i = 0; i < 4; ++i) path = path.substr(0, path.rfind('/'));  // tests/platform/shell/<program>
  return path;
}

void SetItemEnabled(std::uint32_t enabled) {
  RegKey key;
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Today\\Items\\TestItem"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetDword(key.Get(), u"Enabled", enabled), ERROR_SUCCESS);
}

// Returns once the shell has handled everything posted to it so far: its
// windows share one thread, so a tray request answered means earlier
// messages (a rebuild of the Today screen) are done.
void WaitForShellIdle(Hwnd owner) {
  static std::uint32_t round = 0;
  NotifyIconData nid;
  nid.hwnd = owner;
  nid.id = 900 + (++round % 50);
  nid.flags = NIF_TIP;
  std::string tip = "barrier " + std::to_string(round);
  nid.tip = std::u16string(tip.begin(), tip.end());
  ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, nid));
  Hwnd bar = FindWindow(u"HHTaskBar", u"");
  ASSERT_TRUE(wintest::PumpUntil([&] {
    for (Hwnd c : GetChildWindows(bar))
      if (GetWindowText(c) == nid.tip) return true;
    return false;
  }));
  ShellNotifyIcon(NIM_DELETE, nid);
}

class DeviceShell : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    REQUIRE_NO_SHELL();
    char tmpl[] = "/tmp/bytrove-shell-test-XXXXXX";
    root_ = mkdtemp(tmpl);
    setenv("BYTROVE_DEVICE_ROOT", root_.c_str(), 1);
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
    if (screen_)
      setenv("BYTROVE_SCREEN", screen_, 1);
    else
      unsetenv("BYTROVE_SCREEN");
    std::string build = BuildDir();
    std::system(("mkdir -p '" + root_ + "/windows' '" + root_ + "/Windows/StartUp' && cp '" + build +
                 "/tests/platform/shell/today_test_item.dll' '" + root_ + "/windows/TestItem.dll' && cp '" + build +
                 "/tests/platform/win/win_test_peer' '" + root_ + "/windows/peer'")
                    .c_str());
    {
      RegKey key;
      ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Today\\Items\\TestItem"), ERROR_SUCCESS);
      RegSetDword(key.Get(), u"Type", 4);
      RegSetDword(key.Get(), u"Enabled", 1);
      RegSetDword(key.Get(), u"Options", 0);
      RegSetDword(key.Get(), u"Selectability", 1);
      RegSetString(key.Get(), u"DLL", u"\\windows\\TestItem.dll");
    }
    WndClass wc;
    if (!GetClassInfo(u"Listener", wc)) RegisterClass(WndClass{u"Listener", ListenerProc});
    listener_ = CreateWindowEx(0, u"Listener", u"today-test-listener", 0, 600, 0, 10, 10, 0, 0, nullptr, nullptr);
    ASSERT_NE(listener_, 0u);
    g_got.clear();
    // The start-up folder starts the peer program, which announces itself.
    std::u16string target = u"\"\\windows\\peer\" " + std::u16string(u"") ;
    std::string id = std::to_string(listener_);
    target += std::u16string(id.begin(), id.end());
    ASSERT_TRUE(ShCreateShortcut(u"\\Windows\\StartUp\\peer.lnk", target));

    shell_ = testsupport::StartChild(build + "/platform/shell/bytrove-shell");
    ASSERT_GT(shell_, 0);
    // The bar comes first, the desktop after it: the shell is up when both are.
    ASSERT_TRUE(wintest::PumpUntil(
        [] { return FindWindow(u"HHTaskBar", u"") != 0 && FindWindow(u"DesktopExplorerWindow", u"") != 0; }, 10000));
  }
  void TearDown() override {
    unsetenv("BYTROVE_SCREEN");
    if (listener_) DestroyWindow(listener_);
    if (shell_ > 0) {
      kill(shell_, SIGTERM);
      int status = 0;
      waitpid(shell_, &status, 0);
      EXPECT_TRUE(WIFEXITED(status)) << "the shell ended by a signal";
    }
    if (Hwnd peer = FindWindow(u"", u"peer window")) PostMessage(peer, WM_CLOSE, 0, 0);
    if (!root_.empty()) {
      SetDeviceRootForTest("");
      std::system(("rm -rf '" + root_ + "'").c_str());
    }
  }
  std::string root_;
  pid_t shell_ = -1;
  Hwnd listener_ = 0;
  const char* screen_ = nullptr;
};

class LargeDeviceShell : public DeviceShell {
 protected:
  void SetUp() override {
    screen_ = "480x640";
    DeviceShell::SetUp();
  }
};

TEST_F(LargeDeviceShell, ScreenAndTitleBarScaleWithTheDpi) {
  Rect r;
  ASSERT_TRUE(GetWindowRect(FindWindow(u"HHTaskBar", u""), r));
  EXPECT_EQ(r, (Rect{0, 0, 480, 52}));
  unsetenv("BYTROVE_SCREEN");  // what the shell announces is what counts
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
  EXPECT_EQ(GetScreenDpi(), 192);
  EXPECT_EQ(GetWorkArea(), (Rect{0, 52, 480, 640}));
}

TEST_F(DeviceShell, ScreenTitleBarAndStartUpFolder) {
  Hwnd bar = FindWindow(u"HHTaskBar", u"");
  Rect r;
  ASSERT_TRUE(GetWindowRect(bar, r));
  EXPECT_EQ(r, (Rect{0, 0, 240, 26}));
  Hwnd desktop = GetDesktopWindow();
  EXPECT_EQ(GetClassName(desktop), u"DesktopExplorerWindow");
  ASSERT_TRUE(GetWindowRect(desktop, r));
  EXPECT_EQ(r, (Rect{0, 26, 240, 320}));
  EXPECT_EQ(GetWorkArea(), (Rect{0, 26, 240, 320}));  // program windows go below the bar

  ASSERT_TRUE(wintest::PumpUntil([] { return Count(WM_USER + 1) > 0; }, 10000)) << "start-up shortcut not run";
}

TEST_F(DeviceShell, LoadsTheItemAnswersRefreshAndWatermarkAndRebuilds) {
  ASSERT_TRUE(wintest::PumpUntil([] { return Count(WM_USER + 11) == 1; }, 10000));
  Hwnd item = static_cast<Hwnd>(Last(WM_USER + 11)->wParam);
  Hwnd desktop = GetDesktopWindow();
  // The second refresh query (about two seconds on) grows the item.
  ASSERT_TRUE(wintest::PumpUntil([] { return Last(WM_USER + 12) && Last(WM_USER + 12)->wParam == 40; }, 8000));
  Rect d, r;
  ASSERT_TRUE(GetWindowRect(desktop, d));
  ASSERT_TRUE(wintest::PumpUntil([&] { return GetWindowRect(item, r) && r.Height() == 40; }));
  int top = r.top - d.top;
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.Width(), 240);
  EXPECT_GT(top, 0);

  // Painted once laid out: the item's red corner.
  auto shot = wintest::CaptureWhen([&](Image& s) { return ImagePixel(s, 8, r.top + 8) == Rgb(255, 0, 0); });
  ASSERT_TRUE(shot);
  EXPECT_EQ(ImagePixel(*shot, 8, r.top + 8), Rgb(255, 0, 0));
  // Where the item draws nothing, the Today screen's watermark shows, row
  // for row the same as the desktop around it.
  int rows = d.Height();
  EXPECT_EQ(ImagePixel(*shot, 2, r.top + 30), shell::TodayScreen::BackgroundAt(top + 30, rows));
  EXPECT_EQ(ImagePixel(*shot, 2, r.bottom + 5), shell::TodayScreen::BackgroundAt(top + 45, rows));
  // The item's own icon (a green disc) came from its library's resources.
  EXPECT_EQ(ImagePixel(*shot, 20 + 8, r.top + 2 + 8), Rgb(0x20, 0xB0, 0x40));

  // Disabled and rebuilt: the item goes; enabled and rebuilt: it returns.
  SetItemEnabled(0);
  ASSERT_TRUE(PostMessage(desktop, WM_WININICHANGE, kTodayRebuild, 0));
  ASSERT_TRUE(wintest::PumpUntil([] { return Count(WM_USER + 13) == 1; }));
  WaitForShellIdle(listener_);
  EXPECT_FALSE(IsWindow(item));
  EXPECT_EQ(Count(WM_USER + 11), 1);  // not created again
  SetItemEnabled(1);
  ASSERT_TRUE(PostMessage(desktop, WM_WININICHANGE, kTodayRebuild, 0));
  ASSERT_TRUE(wintest::PumpUntil([] { return Count(WM_USER + 11) == 2; }));
  // Other WM_WININICHANGE values leave the screen alone.
  ASSERT_TRUE(PostMessage(desktop, WM_WININICHANGE, 0, 0));
  WaitForShellIdle(listener_);
  wintest::PumpUntil([] { return false; }, 50);
  EXPECT_EQ(Count(WM_USER + 13), 1);
}

TEST_F(DeviceShell, TrayIconTapPostsTheCallback) {
  // An orange tile with a white bar: its pixels must arrive as they were.
  std::unique_ptr<Image> icon(Image::Create(16, 16));
  {
    Painter p(icon->Surface());
    p.FillRect({1, 1, 15, 15}, Rgb(0xF0, 0x80, 0x10));
    p.FillRect({4, 7, 12, 9}, Rgb(255, 255, 255));
  }
  NotifyIconData nid;
  nid.hwnd = listener_;
  nid.id = 5;
  nid.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.callbackMessage = WM_USER + 50;
  nid.icon = icon.get();
  nid.tip = u"流量";
  ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, nid));
  Hwnd bar = FindWindow(u"HHTaskBar", u"");
  Hwnd trayIcon = 0;
  ASSERT_TRUE(wintest::PumpUntil([&] {
    for (Hwnd c : GetChildWindows(bar))
      if (GetClassName(c) == u"TrayIcon" && GetWindowText(c) == u"流量") trayIcon = c;
    return trayIcon != 0;
  }));
  Rect r;
  ASSERT_TRUE(GetWindowRect(trayIcon, r));
  // With the item grown (second refresh) the screen is what the docs show.
  ASSERT_TRUE(wintest::PumpUntil([] { return Last(WM_USER + 12) && Last(WM_USER + 12)->wParam == 40; }, 8000));
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  auto shot = wintest::CaptureWhen([&](Image& s) { return ImagePixel(s, cx - 6, cy - 6) == Rgb(0xF0, 0x80, 0x10); });
  ASSERT_TRUE(shot);
  if (const char* keep = std::getenv("BYTROVE_SHELL_SCREENSHOT")) SavePng(*shot, keep);
  EXPECT_EQ(ImagePixel(*shot, cx - 6, cy - 6), Rgb(0xF0, 0x80, 0x10));
  EXPECT_EQ(ImagePixel(*shot, cx, cy), Rgb(255, 255, 255));
  // The tap gives the bar the keyboard for a moment; the caption stays
  // that of the program in front, over which its menu will open.
  Hwnd program = CreateWindowEx(0, u"Listener", u"Bytrove", WS_VISIBLE, 0, 26, 240, 294, 0, 0, nullptr, nullptr);
  ASSERT_TRUE(wintest::PumpUntil([&] { return GetWindowText(bar) == u"Bytrove"; }, 4000));
  ASSERT_TRUE(SendTap({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  ASSERT_TRUE(wintest::PumpUntil([] { return Count(WM_USER + 50) == 1; }));
  EXPECT_EQ(Last(WM_USER + 50)->wParam, 5u);
  EXPECT_EQ(Last(WM_USER + 50)->lParam, static_cast<LParam>(WM_LBUTTONDOWN));
  wintest::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(GetWindowText(bar), u"Bytrove");
  DestroyWindow(program);

  ASSERT_TRUE(ShellNotifyIcon(NIM_DELETE, nid));
  ASSERT_TRUE(wintest::PumpUntil([&] { return !IsWindow(trayIcon); }));
  NotifyIconData stranger = nid;
  stranger.hwnd = bar;  // not a window of this process
  EXPECT_FALSE(ShellNotifyIcon(NIM_ADD, stranger));
}

// An icon whose owner window goes without removing it leaves the bar as
// soon as the server reports the window's end, not at the next minute.
TEST_F(DeviceShell, TrayIconLeavesWithItsOwnerWindow) {
  std::unique_ptr<Image> icon(Image::Create(16, 16));
  Hwnd owner = CreateWindowEx(0, u"Listener", u"icon-owner", 0, 700, 0, 10, 10, 0, 0, nullptr, nullptr);
  ASSERT_NE(owner, 0u);
  NotifyIconData nid;
  nid.hwnd = owner;
  nid.id = 9;
  nid.flags = NIF_ICON | NIF_TIP;
  nid.icon = icon.get();
  nid.tip = u"owner-goes";
  ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, nid));
  Hwnd bar = FindWindow(u"HHTaskBar", u"");
  auto iconShown = [&] {
    for (Hwnd c : GetChildWindows(bar))
      if (GetClassName(c) == u"TrayIcon" && GetWindowText(c) == u"owner-goes") return true;
    return false;
  };
  ASSERT_TRUE(wintest::PumpUntil(iconShown));
  ASSERT_TRUE(DestroyWindow(owner));
  EXPECT_TRUE(wintest::PumpUntil([&] { return !iconShown(); }, 10000));
}

// The peer program started from the start-up folder and the shell's own
// windows have taken the keyboard in turn by now; what follows moves it.
Hwnd WaitForStartUpDone(Hwnd listener) {
  if (!wintest::PumpUntil([] { return Count(WM_USER + 1) > 0; }, 10000)) return 0;
  WaitForShellIdle(listener);
  return static_cast<Hwnd>(Last(WM_USER + 1)->wParam);
}

bool BarShows(std::u16string_view caption) {
  Hwnd bar = FindWindow(u"HHTaskBar", u"");
  return wintest::PumpUntil([&] { return GetWindowText(bar) == caption; }, 4000);
}

// The bar names the window that really holds the keyboard: a modal window
// from the moment it shows (a sheet none of whose controls took the focus
// too), and once it closes the window the focus goes back to, or the Today
// screen when there is none.
TEST_F(DeviceShell, TitleBarFollowsModalWindowsOpenAndClosed) {
  ASSERT_NE(WaitForStartUpDone(listener_), 0u) << "no peer program";
  struct Case {
    bool messageBox;
    bool program;  // a shown program window owns the modal one
  };
  for (Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string(c.messageBox ? "message box" : "dialog") + (c.program ? " over a program" : " alone"));
    Hwnd program = 0;
    if (c.program) {
      program = CreateWindowEx(0, u"Listener", u"Bytrove", WS_VISIBLE, 0, 26, 240, 294, 0, 0, nullptr, nullptr);
      ASSERT_TRUE(BarShows(u"Bytrove"));
    }
    const std::u16string caption = c.messageBox ? u"提醒" : u"关于 Bytrove";
    Dialog dialog;  // no control takes the focus
    dialog.SetTitle(caption);
    std::u16string whileShown;
    g_run = [&] {
      BarShows(caption);
      whileShown = GetWindowText(FindWindow(u"HHTaskBar", u""));
      if (c.messageBox)
        PostMessage(FindWindow(u"BytroveMessageBox", caption), WM_CLOSE, 0, 0);
      else
        dialog.EndDialog(IDCANCEL);
    };
    ASSERT_TRUE(PostMessage(listener_, kRunMessage, 0, 0));
    if (c.messageBox)
      MessageBox(program, u"今日流量已超过100MB", caption, MB_OK);
    else
      dialog.DoModal(program);
    EXPECT_EQ(whileShown, caption) << "while shown";
    EXPECT_TRUE(BarShows(c.program ? u"Bytrove" : u"今日"))
        << "after closing: " << WideToUtf8(GetWindowText(FindWindow(u"HHTaskBar", u"")));
    if (program) DestroyWindow(program);
  }
}

// A tap hands its window the keyboard, and the bar hears of it at once
// even when the tapped program then sits idle.
TEST_F(DeviceShell, TitleBarFollowsATapIntoAnIdleProgram) {
  Hwnd peer = WaitForStartUpDone(listener_);
  ASSERT_NE(peer, 0u) << "no peer program";
  Hwnd program = CreateWindowEx(0, u"Listener", u"Bytrove", WS_VISIBLE, 0, 26, 240, 294, 0, 0, nullptr, nullptr);
  ASSERT_TRUE(BarShows(u"Bytrove"));
  Rect r;
  ASSERT_TRUE(GetWindowRect(peer, r));
  ASSERT_TRUE(SendTap({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  EXPECT_TRUE(BarShows(u"peer window"));
  DestroyWindow(program);
}

TEST(ItemLibrary, ExportsExactlyTwoOrdinals) {
  std::string dll = BuildDir() + "/tests/platform/shell/today_test_item.dll";
  FILE* nm = popen(("nm -D --defined-only '" + dll + "'").c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (fgets(line, sizeof line, nm)) {
    char addr[64], type[8], name[400];
    if (sscanf(line, "%63s %7s %399s", addr, type, name) == 3 && (type[0] == 'T' || type[0] == 'D'))
      exported.insert(name);
  }
  pclose(nm);
  EXPECT_EQ(exported, (std::set<std::string>{"100", "240"}));
}

}  // namespace
