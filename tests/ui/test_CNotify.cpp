// The title-bar icon in a real device shell's title bar: where it sits for
// each position and screen size, the icon it draws, the tap that reaches
// the main window, and closing and creating it again. Saves a picture of
// the screen as title-bar-icon.png in the folder BYTROVE_SAVE_PICTURES names.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"
#include "platform/shell/TitleBarClient.h"
#include "platform/shell/Tray.h"
#include "platform/win/Automation.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"
#include "tests/platform/win/DisplayTest.h"
#include "tests/support/ChildProcess.h"
#include "ui/CNotify.h"

using namespace plat;

namespace {

// Orange squares with a dark blue frame and a white middle.
const unsigned char kIcon16[] = {
    0x89,0x50,0x4e,0x47,0x0d,0x0a,0x1a,0x0a,0x00,0x00,0x00,0x0d,0x49,0x48,0x44,0x52,
    0x00,0x00,0x00,0x10,0x00,0x00,0x00,0x10,0x08,0x06,0x00,0x00,0x00,0x1f,0xf3,0xff,
    0x61,0x00,0x00,0x00,0x25,0x49,0x44,0x41,0x54,0x78,0xda,0x63,0x10,0x30,0x98,0xf0,
    0x9f,0x12,0xcc,0x00,0x22,0x3e,0x34,0x08,0x90,0x85,0x07,0xa9,0x01,0x84,0xc0,0xa8,
    0x01,0x23,0xc3,0x80,0x21,0x9a,0x94,0x29,0xc1,0x00,0xb0,0x81,0xb5,0x1f,0x7a,0x34,
    0x94,0xab,0x00,0x00,0x00,0x00,0x49,0x45,0x4e,0x44,0xae,0x42,0x60,0x82,
};
const unsigned char kIcon32[] = {
    0x89,0x50,0x4e,0x47,0x0d,0x0a,0x1a,0x0a,0x00,0x00,0x00,0x0d,0x49,0x48,0x44,0x52,
    0x00,0x00,0x00,0x20,0x00,0x00,0x00,0x20,0x08,0x06,0x00,0x00,0x00,0x73,0x7a,0x7a,
    0xf4,0x00,0x00,0x00,0x43,0x49,0x44,0x41,0x54,0x78,0xda,0x63,0x10,0x30,0x98,0xf0,
    0x7f,0x20,0x31,0x03,0x88,0xf8,0xd0,0x20,0x30,0x20,0x78,0xd4,0x01,0xa3,0x0e,0x18,
    0x75,0x00,0x51,0x0e,0xa0,0x14,0x8c,0x3a,0x60,0xd4,0x01,0xa3,0x0e,0x18,0x75,0xc0,
    0xa8,0x03,0x46,0x1d,0x30,0xea,0x80,0xa1,0xef,0x80,0xd1,0x16,0xd1,0xa8,0x03,0x46,
    0x1d,0x40,0x17,0x07,0x0c,0x24,0x06,0x00,0x1e,0xfb,0x24,0x66,0x46,0xd1,0x5e,0x82,
    0x00,0x00,0x00,0x00,0x49,0x45,0x4e,0x44,0xae,0x42,0x60,0x82,
};

const ResourceEntry kIcons[] = {
    {ResourceKind::Png, CNotify::kSmallIcon, kIcon16, sizeof kIcon16},
    {ResourceKind::Png, CNotify::kLargeIcon, kIcon32, sizeof kIcon32},
};
ResourceRegistration g_icons(kIcons);

constexpr Color kOrange = Rgb(0xF0, 0x80, 0x10);
constexpr Color kWhite = Rgb(0xFF, 0xFF, 0xFF);

bool IsBlack(Color c) { return c == 0; }

std::vector<Msg> g_got;
LResult RecordingProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  if (msg == WM_COMMAND) g_got.push_back(Msg{hwnd, msg, w, l, 0, {}});
  return DefWindowProc(hwnd, msg, w, l);
}

std::string BuildDir() {
  if (const char* env = std::getenv("BYTROVE_BUILD_DIR")) return env;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? n : 0);
  for (int i = 0; i < 3; ++i) path = path.substr(0, path.rfind('/'));  // tests/ui/<program>
  return path;
}

TEST(CNotifyTest, NothingIsCreatedWithoutBothHandles) {
  CNotify notify;
  Instance module = ModuleOf(kIcons);
  EXPECT_EQ(notify.Create(nullptr, 0x1234, 50), 0);
  EXPECT_EQ(notify.Create(module, 0, 50), 0);
  EXPECT_EQ(notify.GetHwnd(), 0u);
  notify.SetPosition(70);  // no window: only remembered
  EXPECT_EQ(notify.Position(), 70);
  notify.Close();
  EXPECT_EQ(notify.GetHwnd(), 0u);
}

// A device shell of its own on a private device root.
class CNotifyShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    REQUIRE_NO_SHELL();
    char tmpl[] = "/tmp/bytrove-notify-XXXXXX";
    root_ = mkdtemp(tmpl);
    setenv("BYTROVE_DEVICE_ROOT", root_.c_str(), 1);
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
    WndClass wc;
    if (!GetClassInfo(u"NotifyTarget", wc)) RegisterClass(WndClass{u"NotifyTarget", RecordingProc});
    target_ = CreateWindowEx(0, u"NotifyTarget", u"notify-test-target", 0, 600, 0, 10, 10, 0, 0, nullptr, nullptr);
    ASSERT_NE(target_, 0u);
    g_got.clear();
  }
  // A tray icon of the test's window, with a tip only.
  NotifyIconData TrayIcon(std::uint32_t id) const {
    NotifyIconData nid;
    nid.hwnd = target_;
    nid.id = id;
    nid.flags = NIF_TIP;
    nid.tip = u"tray";
    return nid;
  }
  void StartShell(const char* screen) {
    if (screen)
      setenv("BYTROVE_SCREEN", screen, 1);
    else
      unsetenv("BYTROVE_SCREEN");
    std::string path = BuildDir() + "/platform/shell/bytrove-shell";
    shell_ = testsupport::StartChild(path);
    ASSERT_GT(shell_, 0);
    ASSERT_TRUE(wintest::PumpUntil([&] { return (bar_ = FindWindow(u"HHTaskBar", u"")) != 0; }, 10000))
        << "no title bar from " << path;
    ASSERT_TRUE(GetWindowRect(bar_, barRect_));
    // Wait for the bar's first paint, so what the icon leaves behind is the
    // bar's to repaint.
    ASSERT_TRUE(wintest::PumpUntil([&] {
      std::unique_ptr<Image> shot = CaptureScreen();
      return shot && !IsBlack(ImagePixel(*shot, barRect_.left + 1, barRect_.top + 1));
    }, 5000));
    barColor_ = ImagePixel(*CaptureScreen(), barRect_.left + 1, barRect_.top + 1);
  }
  void TearDown() override {
    if (target_) DestroyWindow(target_);
    if (shell_ > 0) {
      kill(shell_, SIGTERM);
      int status = 0;
      waitpid(shell_, &status, 0);
    }
    unsetenv("BYTROVE_SCREEN");
    if (!root_.empty()) {
      ResetRegistryForTest();
      SetDeviceRootForTest("");
      std::filesystem::remove_all(root_);
    }
  }
  // The icon's rectangle relative to the bar.
  Rect IconInBar(const CNotify& notify) {
    Rect r;
    GetWindowRect(notify.GetHwnd(), r);
    return OffsetRect(r, -barRect_.left, -barRect_.top);
  }
  int Commands() {
    int n = 0;
    for (const Msg& m : g_got) n += m.hwnd == target_ && m.wParam == CNotify::kShowCommand && m.lParam == 0;
    return n;
  }

  std::string root_;
  pid_t shell_ = 0;
  Hwnd target_ = 0;
  Hwnd bar_ = 0;
  Rect barRect_;
  Color barColor_ = 0;
};

TEST_F(CNotifyShellTest, SitsInTheTitleBarAndBringsTheMainWindowBack) {
  StartShell(nullptr);
  ASSERT_EQ(barRect_.Height(), 26);
  CNotify notify;
  ASSERT_NE(notify.Create(ModuleOf(kIcons), target_, 50), 0);
  Hwnd icon = notify.GetHwnd();
  ASSERT_NE(icon, 0u);
  EXPECT_EQ(GetParent(icon), bar_);
  EXPECT_EQ(GetWindowText(icon), u"Bytrove Notify");
  EXPECT_EQ(GetClassName(icon), kDefaultWindowClass);
  EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLong(icon, GWL_STYLE)), WS_CHILD | WS_VISIBLE);
  EXPECT_EQ(GetDlgCtrlID(icon), 0);

  // The free width is the bar's free part (left of the clock) less the
  // icon's; 5 pixels above a 16-pixel icon in a 26-pixel bar.
  ASSERT_LT(shell::TitleBarFreeWidth(bar_), barRect_.Width() - 20);
  const int freeWidth = shell::TitleBarFreeWidth(bar_) - 16;
  const struct {
    int position;
    int x;
  } cases[] = {{1, freeWidth / 100}, {50, freeWidth / 2}, {100, freeWidth}, {0, 0}, {250, freeWidth}, {-5, 0}};
  for (auto c : cases) {
    notify.SetPosition(c.position);
    Rect r = IconInBar(notify);
    EXPECT_EQ(r.left, c.x) << "position " << c.position;
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.Width(), 16);
    EXPECT_EQ(r.Height(), 16);
  }

  // What the screen shows: the small icon drawn inside the bar, and the
  // bar again where it stood before.
  notify.SetPosition(50);
  Rect r;
  GetWindowRect(icon, r);
  std::unique_ptr<Image> shot;
  ASSERT_TRUE(wintest::PumpUntil([&] {
    shot = CaptureScreen();
    return shot && ImagePixel(*shot, r.left + 2, r.top + 2) == kOrange &&
           ImagePixel(*shot, barRect_.left + 2, r.top + 2) == barColor_;
  }, 3000)) << "the icon was not drawn at its place, or left a trail";
  EXPECT_EQ(ImagePixel(*shot, r.left + 8, r.top + 8), kWhite);
  EXPECT_EQ(ImagePixel(*shot, r.left - 1, r.top + 8), barColor_);
  if (const char* folder = std::getenv("BYTROVE_SAVE_PICTURES")) {
    EXPECT_TRUE(SavePng(*shot, std::string(folder) + "/title-bar-icon.png"));
  }

  // A tap posts the show command to the main window.
  ASSERT_TRUE(SendTap(Point{r.left + 8, r.top + 8}));
  ASSERT_TRUE(wintest::PumpUntil([&] { return Commands() == 1; })) << "no command from the tap";

  // Closing destroys the window, the object stays and can place a new one.
  notify.Close();
  EXPECT_EQ(notify.GetHwnd(), 0u);
  EXPECT_FALSE(IsWindow(icon));
  notify.SetPosition(100);  // no window: nothing moves
  ASSERT_NE(notify.Create(ModuleOf(kIcons), target_, 100), 0);
  EXPECT_NE(notify.GetHwnd(), 0u);
  EXPECT_EQ(IconInBar(notify).left, freeWidth);
}

TEST_F(CNotifyShellTest, TallTitleBarTakesTheLargeIcon) {
  StartShell("480x640");
  ASSERT_EQ(barRect_.Height(), 52);
  CNotify notify;
  ASSERT_NE(notify.Create(ModuleOf(kIcons), target_, 100), 0);
  Rect r = IconInBar(notify);
  EXPECT_EQ(r.Width(), 32);
  EXPECT_EQ(r.Height(), 32);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, shell::TitleBarFreeWidth(bar_));
  Rect screen;
  GetWindowRect(notify.GetHwnd(), screen);
  std::unique_ptr<Image> shot;
  ASSERT_TRUE(wintest::PumpUntil([&] {
    shot = CaptureScreen();
    return shot && ImagePixel(*shot, screen.left + 16, screen.top + 16) == kWhite;
  }, 3000));
  EXPECT_EQ(ImagePixel(*shot, screen.left + 4, screen.top + 4), kOrange);
}

TEST_F(CNotifyShellTest, IconKeepsClearOfTrayIconsAndTheClock) {
  StartShell(nullptr);
  const NotifyIconData nid = TrayIcon(7);
  ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, nid));
  Hwnd trayIcon = 0;
  ASSERT_TRUE(wintest::PumpUntil([&] {
    for (Hwnd h : GetChildWindows(bar_))
      if (GetClassName(h) == u"TrayIcon") trayIcon = h;
    return trayIcon != 0 && shell::TitleBarFreeWidth(bar_) < barRect_.Width() - 40;
  }, 5000));
  Rect tray;
  GetWindowRect(trayIcon, tray);
  CNotify notify;
  ASSERT_NE(notify.Create(ModuleOf(kIcons), target_, 100), 0);
  Rect icon;
  GetWindowRect(notify.GetHwnd(), icon);
  EXPECT_LE(icon.right, tray.left);
  ShellNotifyIcon(NIM_DELETE, nid);
}

// A tray icon that comes later takes part of the free space: the icon
// moves out from under it at once, not at its next repaint seconds later.
TEST_F(CNotifyShellTest, IconMovesAsideWhenATrayIconComesLater) {
  StartShell(nullptr);
  CNotify notify;
  ASSERT_NE(notify.Create(ModuleOf(kIcons), target_, 100), 0);
  const int freeBefore = shell::TitleBarFreeWidth(bar_);
  const NotifyIconData nid = TrayIcon(8);
  ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, nid));
  // Well before the icon's own first repaint, five seconds after it was made.
  Rect icon;
  EXPECT_TRUE(wintest::PumpUntil([&] {
    GetWindowRect(notify.GetHwnd(), icon);
    const int free = shell::TitleBarFreeWidth(bar_);
    return free < freeBefore && icon.right <= barRect_.left + free;
  }, 3000)) << "icon right " << icon.right << ", free part ends at " << shell::TitleBarFreeWidth(bar_);
  ShellNotifyIcon(NIM_DELETE, nid);
}

TEST_F(CNotifyShellTest, TitleBarShowsTheActiveWindowsCaption) {
  StartShell(nullptr);
  EXPECT_EQ(GetWindowText(bar_), u"今日");
  Hwnd program = CreateWindowEx(0, u"NotifyTarget", u"Bytrove", WS_VISIBLE, 0, 26, 240, 294, 0, 0, nullptr, nullptr);
  ASSERT_NE(program, 0u);
  UpdateWindow(program);
  SetForegroundWindow(program);
  SetFocus(program);
  EXPECT_TRUE(wintest::PumpUntil([&] { return GetWindowText(bar_) == u"Bytrove"; }, 4000)) << "caption not shown";
  DestroyWindow(program);
  EXPECT_TRUE(wintest::PumpUntil([&] { return GetWindowText(bar_) == u"今日"; }, 4000)) << "Today not shown again";
}

TEST(CNotifyNoShellTest, NoTitleBarNoWindow) {
  REQUIRE_DISPLAY();
  REQUIRE_NO_SHELL();
  CNotify notify;
  EXPECT_EQ(notify.Create(ModuleOf(kIcons), 0x1234, 50), 0);
  EXPECT_EQ(notify.GetHwnd(), 0u);
}

}  // namespace
