// The Peekstrip library loaded by the real device shell: the not-running
// text, the exchange with a stand-in for Bytrove's main window (this test,
// publishing through the real publisher), the status icon, folding, and
// taps. Saves a picture of the screen as docs/today-item.png.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <elf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"
#include "platform/win/Automation.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tests/platform/win/DisplayTest.h"
#include "tests/support/ChildProcess.h"
#include "today/TodayBlock.h"
#include "today/TodayPublisher.h"

using namespace plat;

namespace {

// The stand-in for Bytrove: answers WM_TODAY_SYNC with a publish.
struct FakeBytrove {
  CTodayPublisher publisher;
  bool connected = true;
  std::u16string text;
  Hwnd announced = 0;
  int announces = 0;
  int syncs = 0;
  int commands = 0;
  WParam lastCommand = 0;
  int menus = 0;
  WParam lastMenu = 0;
};
FakeBytrove* g_bytrove = nullptr;

LResult BytroveProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  FakeBytrove& b = *g_bytrove;
  switch (msg) {
    case WM_TODAY_SYNC:
      ++b.announces;
      b.announced = static_cast<Hwnd>(l);
      if (b.publisher.PublishText(b.connected, b.text, b.announced)) ++b.syncs;
      return 0;
    case WM_COMMAND:
      ++b.commands;
      b.lastCommand = w;
      return 0;
    case WM_TODAY_MENU:
      ++b.menus;
      b.lastMenu = w;
      return 0;
    default:
      return DefWindowProc(hwnd, msg, w, l);
  }
}

std::string BuildDir() {
  if (const char* env = std::getenv("BYTROVE_BUILD_DIR")) return env;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? n : 0);
  for (int i = 0; i < 3; ++i) path = path.substr(0, path.rfind('/'));  // tests/today/<program>
  return path;
}

// Pixels of white text in a band of the item's text area (icons excluded).
int WhitePixels(Image& shot, int top, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 28; x < 220; ++x) {
      Color c = ImagePixel(shot, x, y);
      n += RedOf(c) >= 0xF0 && GreenOf(c) >= 0xF0 && BlueOf(c) >= 0xF0;
    }
  return n;
}

// WCAG contrast of white text on a colour.
double Linear(int v) {
  double c = v / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double ContrastWithWhite(Color c) {
  double l = 0.2126 * Linear(RedOf(c)) + 0.7152 * Linear(GreenOf(c)) + 0.0722 * Linear(BlueOf(c));
  return 1.05 / (l + 0.05);
}

// The lowest contrast of white text against the Today background anywhere
// below the date header: the right edge of the screen, where no item draws.
double LowestTodayContrast(Image& shot, int headerBottom) {
  double lowest = 100;
  for (int y = headerBottom; y < shot.Height(); ++y)
    lowest = std::min(lowest, ContrastWithWhite(ImagePixel(shot, shot.Width() - 1, y)));
  return lowest;
}

// Whether the two pictures agree in the area.
bool SameArea(Image& a, Image& b, const Rect& area) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (ImagePixel(a, x, y) != ImagePixel(b, x, y)) return false;
  return true;
}

class PeekstripInShell : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    REQUIRE_NO_SHELL();
    BYTROVE_REQUIRE(!FindWindow(u"", kBytroveWindowTitle), "a Bytrove window exists on this display");
    char tmpl[] = "/tmp/bytrove-peekstrip-XXXXXX";
    root_ = mkdtemp(tmpl);
    setenv("BYTROVE_DEVICE_ROOT", root_.c_str(), 1);
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
    if (LargeScreen())
      setenv("BYTROVE_SCREEN", "480x640", 1);
    else
      unsetenv("BYTROVE_SCREEN");
    build_ = BuildDir();
    ASSERT_EQ(std::system(("mkdir -p '" + root_ + "/windows' && cp '" + build_ + "/today/plugin/Peekstrip.dll' '" +
                           root_ + "/windows/Peekstrip.dll'")
                              .c_str()),
              0);
    {
      RegKey key;
      ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Today\\Items\\Bytrove"), ERROR_SUCCESS);
      RegSetDword(key.Get(), u"Type", 4);
      RegSetDword(key.Get(), u"Enabled", 1);
      RegSetDword(key.Get(), u"Options", 0);
      RegSetDword(key.Get(), u"Selectability", 1);
      RegSetString(key.Get(), u"DLL", u"\\windows\\Peekstrip.dll");
    }
    shell_ = testsupport::StartChild(build_ + "/platform/shell/bytrove-shell");
    ASSERT_GT(shell_, 0);
    ASSERT_TRUE(wintest::PumpUntil([] { return FindWindow(u"HHTaskBar", u"") != 0; }, 10000));
    ASSERT_TRUE(wintest::PumpUntil([this] { return (item_ = FindItem()) != 0; }, 10000)) << "no Peekstrip item";
    g_bytrove = &bytrove_;
  }
  void TearDown() override {
    if (main_) DestroyWindow(main_);
    if (shell_ > 0) {
      kill(shell_, SIGTERM);
      int status = 0;
      waitpid(shell_, &status, 0);
      EXPECT_TRUE(WIFEXITED(status)) << "the shell ended by a signal";
    }
    unsetenv("BYTROVE_SCREEN");
    bytrove_.publisher.Close();
    g_bytrove = nullptr;
    if (!root_.empty()) {
      SetDeviceRootForTest("");
      std::system(("rm -rf '" + root_ + "'").c_str());
    }
  }

  virtual bool LargeScreen() const { return false; }
  static Hwnd FindItem() {
    for (Hwnd child : GetChildWindows(GetDesktopWindow()))
      if (GetClassName(child) == u"Zumora") return child;
    return 0;
  }
  Rect ItemRect() {
    Rect r;
    GetWindowRect(item_, r);
    return r;
  }
  bool WaitForHeight(int height) {
    return wintest::PumpUntil([&] { return ItemRect().Height() == height; }, 8000);
  }
  // Pumps and looks at the screen until it shows what `shows` wants; the
  // last picture goes to `last`.
  bool WaitForScreen(const std::function<bool(Image&)>& shows, std::unique_ptr<Image>* last = nullptr) {
    std::unique_ptr<Image> shot;
    bool seen = wintest::PumpUntil([&] { return (shot = CaptureScreen()) && shows(*shot); }, 8000);
    if (last) *last = std::move(shot);
    return seen;
  }
  // The next refresh query's announce: every message the shell posted to
  // Bytrove before it has arrived by then.
  bool WaitForNextAnnounce() {
    const int seen = bytrove_.announces;
    return wintest::PumpUntil([&] { return bytrove_.announces > seen; }, 8000);
  }
  void StartBytrove() {
    WndClass wc;
    if (!GetClassInfo(kBytroveWindowClass, wc)) RegisterClass(WndClass{kBytroveWindowClass, BytroveProc});
    main_ = CreateWindowEx(0, kBytroveWindowClass, kBytroveWindowTitle, 0, 600, 0, 10, 10, 0, 0, nullptr, nullptr);
    ASSERT_NE(main_, 0u);
  }
  // Bytrove's question box: a top-level window with the same title, above
  // the main window.
  Hwnd OpenMessageBox() {
    WndClass wc;
    if (!GetClassInfo(u"BytroveMessageBox", wc)) RegisterClass(WndClass{u"BytroveMessageBox", DefWindowProc});
    return CreateWindowEx(0, u"BytroveMessageBox", kBytroveWindowTitle, 0, 600, 20, 10, 10, 0, 0, nullptr, nullptr);
  }
  // The item's text area on the screen, icons and toggle left out.
  std::vector<Color> TextArea(Image& shot) {
    Rect r = ItemRect();
    std::vector<Color> out;
    for (int y = r.top; y < r.top + PeekLine(); ++y)
      for (int x = r.left + 28 * Scale(); x < r.right - 24 * Scale(); ++x) out.push_back(ImagePixel(shot, x, y));
    return out;
  }
  int Scale() const { return LargeScreen() ? 2 : 1; }
  int PeekLine() const { return 20 * Scale(); }

  std::string root_, build_;
  pid_t shell_ = -1;
  Hwnd item_ = 0;
  Hwnd main_ = 0;
  FakeBytrove bytrove_;
};

class PeekstripOnLargeScreen : public PeekstripInShell {
 protected:
  bool LargeScreen() const override { return true; }
};

}  // namespace

TEST_F(PeekstripInShell, ShowsTheTextBytrovePublishesAndAnswersTaps) {
  // Bytrove not running: one line (s(16) + s(4) at 96 dpi) saying so, with
  // the offline icon's grey disc at (s(2), s(2)), 16 pixels.
  ASSERT_TRUE(WaitForHeight(20));
  EXPECT_EQ(GetWindowText(item_), u"Bytrove");
  const Rect r = ItemRect();
  const Rect toggle{240 - 16, r.top + 2, 240, r.top + 2 + 16};
  std::unique_ptr<Image> idle;
  EXPECT_TRUE(WaitForScreen(
      [&](Image& shot) {
        return WhitePixels(shot, r.top, r.bottom) > 10 && ImagePixel(shot, 2 + 3, r.top + 2 + 8) == Rgb(150, 150, 150);
      },
      &idle))
      << "the not-running text and the offline icon";

  // Bytrove starts: the next refresh query announces the item, the
  // publish fills the lines; folded, the first shows with the online icon
  // and the toggle beside it.
  bytrove_.text = u"今日流量 12.3 MB\n本月流量 1.2 GB\n剩余 300 MB";
  StartBytrove();
  ASSERT_TRUE(WaitForScreen([&](Image& shot) {
    return ImagePixel(shot, 2 + 3, r.top + 2 + 8) == Rgb(32, 170, 64) && !SameArea(shot, *idle, toggle);
  })) << "the online icon and the toggle";
  EXPECT_EQ(bytrove_.announced, item_);
  EXPECT_EQ(ItemRect().Height(), 20);

  // One tap on the toggle unfolds: three lines, and no tap on the item.
  ASSERT_TRUE(SendTap(Point{240 - 8, r.top + 2 + 8}));
  ASSERT_TRUE(WaitForHeight(3 * 16 + 4));
  std::unique_ptr<Image> shot;
  EXPECT_TRUE(WaitForScreen(
      [&](Image& s) {
        return WhitePixels(s, r.top + 19, r.top + 35) > 10 && WhitePixels(s, r.top + 35, r.top + 51) > 10;
      },
      &shot))
      << "the second and third lines";
  std::string docs = std::string(BYTROVE_SOURCE_DIR) + "/docs";
  if (shot && std::getenv("BYTROVE_SAVE_TODAY_PNG")) SavePng(*shot, docs + "/today-item.png");
  ASSERT_TRUE(WaitForNextAnnounce());
  EXPECT_EQ(bytrove_.commands, 0) << "the toggle is no tap on the item";

  // A tap elsewhere asks for the main window, once; a tap-and-hold for the
  // menu at the screen point, and nothing more.
  ASSERT_TRUE(SendTap(Point{100, r.top + 10}));
  ASSERT_TRUE(wintest::PumpUntil([&] { return bytrove_.commands == 1; }, 5000));
  EXPECT_EQ(bytrove_.lastCommand, kTodayShowMainCommand);
  ASSERT_TRUE(SendTap(Point{120, r.top + 30}, 1200));
  ASSERT_TRUE(wintest::PumpUntil([&] { return bytrove_.menus == 1; }, 5000));
  EXPECT_EQ(TodayMenuX(static_cast<std::uint32_t>(bytrove_.lastMenu)), 120);
  EXPECT_EQ(TodayMenuY(static_cast<std::uint32_t>(bytrove_.lastMenu)), r.top + 30);
  ASSERT_TRUE(WaitForNextAnnounce());
  EXPECT_EQ(bytrove_.commands, 1) << "the hold is no tap";
  EXPECT_EQ(bytrove_.menus, 1);

  // No Today items any more: one line asking to configure them, no toggle.
  bytrove_.text = u"";
  ASSERT_TRUE(WaitForHeight(20));
  std::unique_ptr<Image> configured;
  EXPECT_TRUE(WaitForScreen([&](Image& s) {
    return WhitePixels(s, r.top, r.top + 20) > 10 && SameArea(s, *idle, toggle);
  }, &configured)) << "the configure text";

  // White text stays readable on the Today background everywhere.
  if (configured) {
    EXPECT_GE(LowestTodayContrast(*configured, r.top), 4.5);
  }
}

TEST_F(PeekstripInShell, AStateOnlyChangeRepaintsTheIconAndAMessageBoxTakesNoExchange) {
  bytrove_.text = u"今日流量 12.3 MB";
  StartBytrove();
  ASSERT_TRUE(wintest::PumpUntil([&] { return bytrove_.syncs > 0; }, 8000));
  Rect r = ItemRect();
  const Point icon{2 + 3, r.top + 2 + 8};
  ASSERT_TRUE(WaitForScreen([&](Image& s) { return ImagePixel(s, icon.x, icon.y) == Rgb(32, 170, 64); }));

  // Bytrove's question box opens above its window; the item keeps talking
  // to the window, and the connection going down alone turns the icon.
  Hwnd box = OpenMessageBox();
  ASSERT_NE(box, 0u);
  int before = bytrove_.syncs;
  bytrove_.connected = false;
  EXPECT_TRUE(wintest::PumpUntil([&] { return bytrove_.syncs > before + 1; }, 8000)) << "announces went elsewhere";
  EXPECT_TRUE(WaitForScreen([&](Image& s) { return ImagePixel(s, icon.x, icon.y) == Rgb(150, 150, 150); }))
      << "the offline icon";
  DestroyWindow(box);
}

TEST_F(PeekstripInShell, BytroveGoneShowsTheNotRunningTextAtTheNextQuery) {
  // One line: the height does not change when Bytrove goes.
  ASSERT_TRUE(WaitForHeight(20));
  const Rect item = ItemRect();
  std::unique_ptr<Image> idle;
  ASSERT_TRUE(WaitForScreen([&](Image& s) { return WhitePixels(s, item.top, item.bottom) > 10; }, &idle))
      << "the not-running text";
  const auto notRunning = TextArea(*idle);
  bytrove_.text = u"今日流量 12.3 MB";
  StartBytrove();
  ASSERT_TRUE(wintest::PumpUntil([&] { return bytrove_.syncs > 0; }, 8000));
  ASSERT_TRUE(WaitForScreen([&](Image& s) { return TextArea(s) != notRunning; })) << "the figures";
  ASSERT_EQ(ItemRect().Height(), 20);

  // Gone without a word, as a killed process's windows go.
  DestroyWindow(main_);
  main_ = 0;
  EXPECT_TRUE(WaitForScreen([&](Image& s) { return TextArea(s) == notRunning; })) << "still the last figures";
}

// The library names itself by the phone's export name.
TEST(PeekstripLibrary, ItsSonameIsPluginDll) {
  std::ifstream in(BuildDir() + "/today/plugin/Peekstrip.dll", std::ios::binary);
  ASSERT_TRUE(in) << "Peekstrip.dll is not built";
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  ASSERT_GE(bytes.size(), sizeof(Elf64_Ehdr));
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
  ASSERT_EQ(header->e_ident[EI_CLASS], ELFCLASS64);
  std::string soname;
  for (int i = 0; i < header->e_shnum; ++i) {
    const auto* section = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff + i * header->e_shentsize);
    if (section->sh_type != SHT_DYNAMIC) continue;
    const auto* strings =
        reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff + section->sh_link * header->e_shentsize);
    for (const auto* d = reinterpret_cast<const Elf64_Dyn*>(bytes.data() + section->sh_offset); d->d_tag != DT_NULL; ++d)
      if (d->d_tag == DT_SONAME) soname = bytes.data() + strings->sh_offset + d->d_un.d_val;
  }
  EXPECT_EQ(soname, "PLUGIN.dll");
}

TEST_F(PeekstripOnLargeScreen, IconsAndOffsetsScaleWithTheDpi) {
  // 192 dpi: one line is s(16) + s(4) = 40 pixels, icons are 32 pixels.
  ASSERT_TRUE(WaitForHeight(40));
  const Rect r = ItemRect();
  const Rect toggle{480 - 32, r.top + 4, 480, r.top + 4 + 32};
  std::unique_ptr<Image> idle;
  EXPECT_TRUE(WaitForScreen(
      [&](Image& shot) { return ImagePixel(shot, 4 + 6, r.top + 4 + 16) == Rgb(150, 150, 150); }, &idle))
      << "32-pixel offline icon";
  bytrove_.text = u"a\nb\nc\nd\ne";
  StartBytrove();
  // Folded with five lines: still one line high, the toggle drawn; one tap
  // on it unfolds all.
  ASSERT_TRUE(WaitForScreen([&](Image& shot) { return !SameArea(shot, *idle, toggle); })) << "the toggle";
  EXPECT_EQ(ItemRect().Height(), 40);
  ASSERT_TRUE(SendTap(Point{480 - 16, r.top + 4 + 16}));
  EXPECT_TRUE(WaitForHeight(5 * 32 + 8));
  ASSERT_TRUE(WaitForNextAnnounce());
  EXPECT_EQ(bytrove_.commands, 0) << "the toggle is no tap on the item";
  std::unique_ptr<Image> unfolded;
  ASSERT_TRUE(WaitForScreen([&](Image& s) { return WhitePixels(s, r.top + 4 * 32, r.top + 5 * 32) > 10; }, &unfolded))
      << "the fifth line";
  EXPECT_GE(LowestTodayContrast(*unfolded, r.top), 4.5);
  if (std::getenv("BYTROVE_SAVE_TODAY_PNG"))
    SavePng(*unfolded, std::string(BYTROVE_SOURCE_DIR) + "/docs/today-item-480x640.png");
}
