// The real program as a process beside the device shell, on a private
// device root with the simulated network: one instance only, and a session
// metered into its history file from start to end.
#include <filesystem>

#include "history/CHistoryFile.h"
#include "tests/history/HistoryProbe.h"
#include "monitor/CDataCenter.h"
#include "platform/registry/Registry.h"
#include "platform/win/Automation.h"
#include "platform/win/Window.h"
#include "tests/app/AppTest.h"

using namespace plat;

namespace {

constexpr char16_t kHistory[] = u"\\Program Files\\Bytrove\\WorkDir\\CMNET.hst";

HistoryRecord Slot() { return historyprobe::Slot(kHistory); }
std::vector<HistoryRecord> Committed() { return historyprobe::Committed(kHistory); }

bool TrayIconShown() {
  for (Hwnd child : GetChildWindows(FindWindow(u"HHTaskBar", u"")))
    if (GetClassName(child) == u"TrayIcon" && GetWindowText(child) == u"Bytrove") return true;
  return false;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    APP_REQUIRE_DISPLAY();
    build_ = apptest::BuildDir();
    BYTROVE_REQUIRE(access((build_ + "/app/Bytrove").c_str(), X_OK) == 0, "Bytrove is not built");
    root_ = std::make_unique<apptest::DeviceRoot>();
    // Installed as on the device, so that its program directory is
    // "\Program Files\Bytrove\".
    program_ = root_->Host() + "/Program Files/Bytrove/Bytrove";
    std::filesystem::copy_file(build_ + "/app/Bytrove", program_);
    CDataCenter(apptest::kProgramDir, 0).SetMonitor(0, 0, 0, 0);  // sessions committed exactly as sampled
    shell_ = apptest::StartShell();
    ASSERT_GT(shell_, 0) << "the device shell did not come up";
  }
  void TearDown() override {
    apptest::Stop(second_);
    apptest::Stop(bytrove_);
    apptest::Stop(shell_);
    root_.reset();
  }
  int Device(const std::vector<std::string>& args) {
    return apptest::WaitExit(apptest::Spawn(build_ + "/platform/tools/bytrove-device", args));
  }

  std::string build_, program_;
  std::unique_ptr<apptest::DeviceRoot> root_;
  pid_t shell_ = -1, bytrove_ = -1, second_ = -1;
};

TEST_F(Program, ASecondInstanceHandsOverAndEnds) {
  bytrove_ = apptest::Spawn(program_, {"-minize"});
  ASSERT_TRUE(apptest::WaitFor([] { return FindWindow(u"BytroveWindow", u"Bytrove") != 0; }));
  Hwnd first = FindWindow(u"BytroveWindow", u"Bytrove");

  second_ = apptest::Spawn(program_);
  EXPECT_EQ(apptest::WaitExit(second_), 0);
  second_ = -1;
  EXPECT_EQ(waitpid(bytrove_, nullptr, WNOHANG), 0) << "the first instance ended";
  EXPECT_EQ(FindWindow(u"BytroveWindow", u"Bytrove"), first);
}

TEST_F(Program, MetersASessionIntoItsHistoryFile) {
  ASSERT_EQ(Device({"net", "add", "CMNET"}), 0);
  bytrove_ = apptest::Spawn(program_, {"-minize"});
  ASSERT_TRUE(apptest::WaitFor(TrayIconShown));

  ASSERT_EQ(Device({"net", "connect", "CMNET", "10.1.2.3", "4"}), 0);
  ASSERT_EQ(Device({"net", "counters", "4", "4096", "1024"}), 0);
  ASSERT_TRUE(apptest::WaitFor([] { return Slot().received == 4096; }));
  EXPECT_EQ(Slot().sent, 1024u);
  EXPECT_TRUE(Committed().empty());

  ASSERT_EQ(Device({"net", "disconnect", "CMNET"}), 0);
  ASSERT_TRUE(apptest::WaitFor([] { return !Committed().empty(); }));
  auto sessions = Committed();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].received, 4096u);
  EXPECT_EQ(sessions[0].sent, 1024u);
  EXPECT_EQ(waitpid(bytrove_, nullptr, WNOHANG), 0) << "Bytrove ended";

  // Ended by the host: the tray icon and the Today item go with it.
  kill(bytrove_, SIGTERM);
  EXPECT_EQ(apptest::WaitExit(bytrove_), 0);
  bytrove_ = -1;
  EXPECT_TRUE(apptest::WaitFor([] { return !TrayIconShown(); }));
  RegKey item;
  EXPECT_NE(item.Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Today\\Items\\Bytrove"), ERROR_SUCCESS);
}

}  // namespace
