// Bytrove and Peekstrip as installed on the device: the program copies the
// item's library into place and registers it, the device shell loads it,
// and the item shows the lines the program publishes. No stand-in on
// either side.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "monitor/CDataCenter.h"
#include "platform/fs/DeviceFs.h"
#include "platform/ipc/NamedMutex.h"
#include "platform/win/Automation.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tests/app/AppTest.h"
#include "today/TodayBlock.h"
#include "today/plugin/PeekBlock.h"
#include "today/plugin/PeekReader.h"

using namespace plat;

namespace {

// Three Today lines, the second with a field the program fills in from
// the connection the device has.
const std::vector<std::u16string> kTemplates{u"端到端 一", u"连接 <连接_CMNET_名称>", u"端到端 三"};
const std::vector<std::u16string> kPublished{u"端到端 一", u"连接 CMNET", u"端到端 三"};

Hwnd FindItem() {
  for (Hwnd child : GetChildWindows(GetDesktopWindow()))
    if (GetClassName(child) == u"Zumora") return child;
  return 0;
}

// Pixels of white text in a band of the item's text area.
int WhitePixels(Image& shot, int top, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 28; x < 220; ++x) {
      Color c = ImagePixel(shot, x, y);
      n += RedOf(c) >= 0xF0 && GreenOf(c) >= 0xF0 && BlueOf(c) >= 0xF0;
    }
  return n;
}

// The toggle, drawn only when there is more than one line: a square of
// dark blue (the watermark behind it is light blue).
bool ToggleShown(Image& shot, const Rect& area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) n += ImagePixel(shot, x, y) == Rgb(40, 90, 160);
  return n > 50;
}

class BytroveWithPeekstrip : public ::testing::Test {
 protected:
  void SetUp() override {
    APP_REQUIRE_DISPLAY();
    build_ = apptest::BuildDir();
    for (const char* built : {"/app/Bytrove", "/today/plugin/Peekstrip.dll", "/platform/shell/bytrove-shell",
                              "/platform/tools/bytrove-device"})
      BYTROVE_REQUIRE(access((build_ + built).c_str(), R_OK) == 0, built << " is not built");
    unsetenv("BYTROVE_SCREEN");
    root_ = std::make_unique<apptest::DeviceRoot>();
    // Installed as on the device: both files in the program directory,
    // from where the program puts the library in place.
    const std::string dir = root_->Host() + "/Program Files/Bytrove/";
    program_ = dir + "Bytrove";
    std::filesystem::copy_file(build_ + "/app/Bytrove", program_);
    std::filesystem::copy_file(build_ + "/today/plugin/Peekstrip.dll", dir + "Peekstrip.dll");
    TodayList items;
    for (const auto& line : kTemplates) items.push_back({u"CMNET", line, line});
    CDataCenter(apptest::kProgramDir, 0).SetToday(1, items);
    ASSERT_EQ(apptest::WaitExit(apptest::Spawn(build_ + "/platform/tools/bytrove-device", {"net", "add", "CMNET"})),
              0);
    shell_ = apptest::StartShell();
    ASSERT_GT(shell_, 0) << "the device shell did not come up";
  }
  void TearDown() override {
    apptest::Stop(bytrove_);
    apptest::Stop(shell_);
    root_.reset();
  }

  // What the program last published, read as the item reads it.
  std::vector<std::u16string> Published() {
    PeekBlockContent read;
    if (!ReadPeekBlock(guard_, read)) return {};
    return read.lines;
  }
  bool WaitForScreen(const std::function<bool(Image&)>& shows, std::unique_ptr<Image>* last = nullptr) {
    std::unique_ptr<Image> shot;
    bool seen = apptest::WaitFor([&] { return (shot = CaptureScreen()) && shows(*shot); });
    if (last) *last = std::move(shot);
    return seen;
  }

  std::string build_, program_;
  std::unique_ptr<apptest::DeviceRoot> root_;
  pid_t shell_ = -1, bytrove_ = -1;
  NamedMutex guard_;
};

TEST_F(BytroveWithPeekstrip, TheItemShowsTheLinesTheProgramPublishes) {
  bytrove_ = apptest::Spawn(program_, {"-minize"});
  ASSERT_GT(bytrove_, 0);
  // The program registers the item; the shell loads the library from
  // where the program put it.
  Hwnd item = 0;
  ASSERT_TRUE(apptest::WaitFor([&] { return (item = FindItem()) != 0; })) << "no Peekstrip item";
  EXPECT_TRUE(FileExists(u"\\windows\\Peekstrip.dll"));
  ASSERT_TRUE(apptest::WaitFor([&] { return Published() == kPublished; }))
      << "the program did not publish the three lines";

  // Folded, the item shows the first line and the toggle beside it.
  Rect r;
  ASSERT_TRUE(apptest::WaitFor([&] { return GetWindowRect(item, r) && r.Height() == 20; }));
  const Rect toggle{240 - 16, r.top + 2, 240, r.top + 2 + 16};
  ASSERT_TRUE(WaitForScreen([&](Image& shot) {
    return WhitePixels(shot, r.top, r.top + 20) > 10 && ToggleShown(shot, toggle);
  })) << "the first line with its toggle";
  EXPECT_EQ(waitpid(bytrove_, nullptr, WNOHANG), 0) << "Bytrove ended";

  // Unfolded by one tap: every published line, each in its row.
  ASSERT_TRUE(SendTap(Point{240 - 8, r.top + 2 + 8}));
  ASSERT_TRUE(apptest::WaitFor([&] { return GetWindowRect(item, r) && r.Height() == 3 * 16 + 4; }))
      << "the item did not unfold to three lines";
  std::unique_ptr<Image> shot;
  EXPECT_TRUE(WaitForScreen(
      [&](Image& s) {
        return WhitePixels(s, r.top, r.top + 19) > 10 && WhitePixels(s, r.top + 19, r.top + 35) > 10 &&
               WhitePixels(s, r.top + 35, r.top + 51) > 10;
      },
      &shot))
      << "three lines of text";
  if (const char* dir = std::getenv("BYTROVE_DOCS_DIR")) SavePng(*shot, std::string(dir) + "/today-item-e2e.png");
}

}  // namespace
