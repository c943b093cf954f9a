// The real program as a process beside the device shell, on a private
// device root with the simulated network: one instance only, and a session
// metered into its history file from start to end.
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "history/CHistoryFile.h"
#include "tests/history/HistoryProbe.h"
#include "monitor/CDataCenter.h"
#include "platform/registry/Registry.h"
#include "platform/win/Automation.h"
#include "platform/shell/Today.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tests/app/AppTest.h"
#include "today/TodayBlock.h"

using namespace plat;

namespace {

// The history file of CMNET, given as a path on the device. It lies in WorkDir under the program
// directory the test installs into.
constexpr char16_t kHistory[] = u"\\Program Files\\Bytrove\\WorkDir\\CMNET.hst";

// Slot reads the record being filled for the live session. Committed reads the sessions already
// finished in the file.
HistoryRecord Slot() { return historyprobe::Slot(kHistory); }
std::vector<HistoryRecord> Committed() { return historyprobe::Committed(kHistory); }

// True when the "HHTaskBar" window has a "TrayIcon" child titled "Bytrove".
bool TrayIconShown() {
  for (Hwnd child : GetChildWindows(FindWindow(u"HHTaskBar", u"")))
    if (GetClassName(child) == u"TrayIcon" && GetWindowText(child) == u"Bytrove") return true;
  return false;
}

// The frame, the quit question and the sheet share the Bytrove title, so only the class name tells
// them apart.
Hwnd Frame() { return FindWindow(kBytroveWindowClass, kBytroveWindowTitle); }
Hwnd QuitQuestion() { return FindWindow(u"BytroveMessageBox", kBytroveWindowTitle); }
Hwnd Sheet() { return FindWindow(u"Dialog", kBytroveWindowTitle); }

// The first desktop child of class "Zumora", or 0 when there is none.
Hwnd TodayItem() {
  for (Hwnd child : GetChildWindows(GetDesktopWindow()))
    if (GetClassName(child) == u"Zumora") return child;
  return 0;
}
// The item's text on the screen (the icon left out), or nothing without an item.
std::vector<Color> ItemText() {
  Hwnd item = TodayItem();
  Rect r;
  if (!item || !GetWindowRect(item, r)) return {};
  auto shot = CaptureScreen();
  std::vector<Color> out;
  // Takes the top 20 rows of the item, skipping 28 columns at the left and 24 at the right. A
  // 240-wide item gives 188 columns, or 3760 pixels. Tests compare the whole vector, so any change
  // in the text changes the result.
  for (int y = r.top; y < r.top + 20; ++y)
    for (int x = r.left + 28; x < r.right - 24; ++x) out.push_back(ImagePixel(*shot, x, y));
  return out;
}
Color ItemIcon() {
  Hwnd item = TodayItem();
  Rect r;
  if (!item || !GetWindowRect(item, r)) return 0;
  // One pixel at (5, 10) inside the item stands for the icon's colour. The function returns 0 when
  // there is no item.
  return ImagePixel(*CaptureScreen(), r.left + 5, r.top + 10);
}
const Color kOnlineIcon = Rgb(32, 170, 64);

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    APP_REQUIRE_DISPLAY();
    build_ = apptest::BuildDir();
    // The test is skipped unless the built program exists and is executable.
    BYTROVE_REQUIRE(access((build_ + "/app/Bytrove").c_str(), X_OK) == 0, "Bytrove is not built");
    root_ = std::make_unique<apptest::DeviceRoot>();
    // Installed as on the device, so that its program directory is
    // "\Program Files\Bytrove\".
    program_ = root_->Host() + "/Program Files/Bytrove/Bytrove";
    std::filesystem::copy_file(build_ + "/app/Bytrove", program_);
    // The monitor setting is written to the program directory before the shell or the program
    // starts.
    CDataCenter(apptest::kProgramDir, 0).SetMonitor(0, 0, 0, 0);  // sessions committed exactly as sampled
    shell_ = apptest::StartShell();
    ASSERT_GT(shell_, 0) << "the device shell did not come up";
  }
  void TearDown() override {
    // Instances are stopped before the shell, and the shell before the root is removed. A test
    // sets a pid to -1 once it has already waited for that process.
    apptest::Stop(second_);
    apptest::Stop(bytrove_);
    apptest::Stop(shell_);
    root_.reset();
  }
  // The Peekstrip item on the Today screen, as Bytrove's Today link puts it.
  void InstallTodayItem() {
    std::filesystem::create_directories(root_->Host() + "/windows");
    // The DLL goes into both \windows and the program directory, replacing any earlier copy.
    std::filesystem::copy_file(build_ + "/today/plugin/Peekstrip.dll", root_->Host() + "/windows/Peekstrip.dll",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(build_ + "/today/plugin/Peekstrip.dll",
                               root_->Host() + "/Program Files/Bytrove/Peekstrip.dll",
                               std::filesystem::copy_options::overwrite_existing);
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Today\\Items\\Bytrove"), ERROR_SUCCESS);
    RegSetDword(key.Get(), u"Type", 4);
    RegSetDword(key.Get(), u"Enabled", 1);
    RegSetString(key.Get(), u"DLL", u"\\windows\\Peekstrip.dll");
    // Once the registry entry exists, the desktop is asked to rebuild the Today screen, and the
    // function waits until the item window appears.
    PostMessage(GetDesktopWindow(), WM_WININICHANGE, kTodayRebuild, 0);
    ASSERT_TRUE(apptest::WaitFor([] { return TodayItem() != 0; }));
  }
  int Device(const std::vector<std::string>& args) {
    // Runs the bytrove-device tool with the given arguments and returns its exit code.
    return apptest::WaitExit(apptest::Spawn(build_ + "/platform/tools/bytrove-device", args));
  }

  std::string build_, program_;
  std::unique_ptr<apptest::DeviceRoot> root_;
  pid_t shell_ = -1, bytrove_ = -1, second_ = -1;
};

TEST_F(Program, ASecondInstanceHandsOverAndEnds) {
  bytrove_ = apptest::Spawn(program_, {"-minize"});
  ASSERT_TRUE(apptest::WaitFor([] { return FindWindow(kBytroveWindowClass, kBytroveWindowTitle) != 0; }));
  Hwnd first = FindWindow(kBytroveWindowClass, kBytroveWindowTitle);

  second_ = apptest::Spawn(program_);
  EXPECT_EQ(apptest::WaitExit(second_), 0);
  second_ = -1;
  // WNOHANG returning 0 means the first instance is still running. Its frame must also be the same
  // window as before.
  EXPECT_EQ(waitpid(bytrove_, nullptr, WNOHANG), 0) << "the first instance ended";
  EXPECT_EQ(FindWindow(kBytroveWindowClass, kBytroveWindowTitle), first);
}

TEST_F(Program, ASecondInstanceDuringTheQuitQuestionShowsTheSheetAndTheTodayItemKeepsItsExchange) {
  ASSERT_EQ(Device({"net", "add", "CMNET"}), 0);
  InstallTodayItem();
  bytrove_ = apptest::Spawn(program_, {"-minize"});
  ASSERT_TRUE(apptest::WaitFor([] { return Frame() != 0 && TodayItem() != 0; }));

  // The quit question opens: a window titled "Bytrove" above the frame.
  PostMessage(Frame(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(apptest::WaitFor([] { return QuitQuestion() != 0; }));

  // The Today item still talks to the frame: a connection coming up turns
  // its icon online while the question stays open.
  ASSERT_EQ(Device({"net", "connect", "CMNET", "10.1.2.3", "4"}), 0);
  EXPECT_TRUE(apptest::WaitFor([] { return ItemIcon() == kOnlineIcon; })) << "the item's exchange went astray";

  second_ = apptest::Spawn(program_);
  EXPECT_EQ(apptest::WaitExit(second_), 0);
  second_ = -1;
  EXPECT_TRUE(apptest::WaitFor([] { return Sheet() && IsWindowVisible(Sheet()); })) << "the handover went astray";
  // The handover shows the sheet but leaves the quit question open.
  EXPECT_NE(QuitQuestion(), 0u);
  EXPECT_EQ(waitpid(bytrove_, nullptr, WNOHANG), 0) << "Bytrove ended";
}

TEST_F(Program, KilledTheTodayItemSaysTheProgramIsNotRunning) {
  // The item first without Bytrove: the not-running text, as a picture.
  InstallTodayItem();
  // Gives the item time to paint before its picture is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // painted
  const std::vector<Color> notRunning = ItemText();
  ASSERT_FALSE(notRunning.empty());

  bytrove_ = apptest::Spawn(program_, {"-minize"});
  // The item shows Bytrove's text once its picture differs from the not-running picture.
  ASSERT_TRUE(apptest::WaitFor([&] {
    auto now = ItemText();
    return Frame() != 0 && !now.empty() && now != notRunning;
  })) << "the item never showed Bytrove's text";

  // SIGKILL gives Bytrove no chance to shut down, so the item must find out on its own that the
  // program is gone.
  kill(bytrove_, SIGKILL);
  waitpid(bytrove_, nullptr, 0);
  bytrove_ = -1;
  EXPECT_TRUE(apptest::WaitFor([&] { return ItemText() == notRunning; })) << "the item kept the last figures";
}

TEST_F(Program, MetersASessionIntoItsHistoryFile) {
  ASSERT_EQ(Device({"net", "add", "CMNET"}), 0);
  bytrove_ = apptest::Spawn(program_, {"-minize"});
  ASSERT_TRUE(apptest::WaitFor(TrayIconShown));

  ASSERT_EQ(Device({"net", "connect", "CMNET", "10.1.2.3", "4"}), 0);
  ASSERT_EQ(Device({"net", "counters", "4", "4096", "1024"}), 0);
  // While the connection is up, the live slot carries the counters but no session is committed
  // yet.
  ASSERT_TRUE(apptest::WaitFor([] { return Slot().received == 4096; }));
  EXPECT_EQ(Slot().sent, 1024u);
  EXPECT_TRUE(Committed().empty());

  ASSERT_EQ(Device({"net", "disconnect", "CMNET"}), 0);
  // Disconnecting commits exactly one session, with the same totals the slot held.
  ASSERT_TRUE(apptest::WaitFor([] { return !Committed().empty(); }));
  auto sessions = Committed();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].received, 4096u);
  EXPECT_EQ(sessions[0].sent, 1024u);
  EXPECT_EQ(waitpid(bytrove_, nullptr, WNOHANG), 0) << "Bytrove ended";

  // Ended by the host: the tray icon and the Today item go with it.
  kill(bytrove_, SIGTERM);
  // SIGTERM ends Bytrove with exit code 0. Afterwards its tray icon is gone and its Today item key
  // no longer opens.
  EXPECT_EQ(apptest::WaitExit(bytrove_), 0);
  bytrove_ = -1;
  EXPECT_TRUE(apptest::WaitFor([] { return !TrayIconShown(); }));
  RegKey item;
  EXPECT_NE(item.Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Today\\Items\\Bytrove"), ERROR_SUCCESS);
}

}  // namespace
