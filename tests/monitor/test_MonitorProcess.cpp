// The headless monitor as a process: killed outright in the middle of a
// session and started again while the link stays up, it goes on with the
// same session and counts nothing twice; a link that went down and up
// meanwhile starts a new session.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "history/CHistoryFile.h"
#include "tests/history/HistoryProbe.h"
#include "monitor/CDataCenter.h"
#include "platform/fs/DeviceFs.h"
#include "platform/net/NetBackend.h"
#include "platform/net/NetBackendStore.h"
#include "platform/net/NetSim.h"
#include "platform/registry/Registry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"

namespace {

using namespace plat;

constexpr char16_t kProgramDir[] = u"\\Program Files\\Bytrove\\";
constexpr char16_t kHistory[] = u"\\Program Files\\Bytrove\\WorkDir\\CMNET.hst";

bool WaitFor(const std::function<bool()>& done, int seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

HistoryRecord Slot() { return historyprobe::Slot(kHistory); }
std::vector<HistoryRecord> Committed() { return historyprobe::Committed(kHistory); }

class MonitorProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("BYTROVE_BUILD_DIR");
    program_ = std::string(build ? build : ".") + "/monitor/bytrove-monitor";
    BYTROVE_REQUIRE(access(program_.c_str(), X_OK) == 0, "bytrove-monitor is not built at " << program_);
    char pattern[] = "/tmp/bytrove-monproc.XXXXXX";
    root_ = mkdtemp(pattern);
    setenv("BYTROVE_DEVICE_ROOT", root_.c_str(), 1);
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
    ResetNetBackendForTest();
    ASSERT_TRUE(SetNetBackendSetting(NetBackendKind::Simulated));
    CreateDirectory(u"\\Program Files");
    CreateDirectory(kProgramDir);
    CDataCenter(kProgramDir, 0).SetMonitor(0, 0, 0, 0);  // committed figures exactly as sampled
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (root_.empty()) return;
    ResetNetBackendForTest();
    ResetRegistryForTest();
    SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }

  // With `out` and `errors`, the program's stdout and stderr go to those
  // host files (stderr appended, across launches).
  void Launch(const std::string& out = {}, const std::string& errors = {}) {
    pid_ = testsupport::StartChild(program_, {}, out, errors);
    ASSERT_GT(pid_, 0);
  }
  void Stop(int signal) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (signal == SIGTERM) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
  }

  std::string program_;
  std::string root_;
  pid_t pid_ = -1;
};

TEST_F(MonitorProcessTest, KilledAndRestartedWhileTheLinkStaysUpCountsEachByteOnce) {
  CDataCenter(kProgramDir, 0).SetMonitor(1, 1024, 1, 60);
  std::uint32_t address = 0;
  NetParseIpv4("10.20.30.40", address);
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  ASSERT_TRUE(NetSimConnect(u"CMNET", address, 4));
  ASSERT_TRUE(NetSimSetCounters(4, 100000, 567));

  Launch();
  ASSERT_TRUE(WaitFor([] { return Slot().received == 100000; }));
  const std::int64_t start = Slot().start;
  Stop(SIGKILL);
  // Killed again and again: each restart goes on with the one session.
  for (std::uint64_t moved : {120000u, 150000u}) {
    ASSERT_TRUE(NetSimSetCounters(4, moved, 600));
    Launch();
    ASSERT_TRUE(WaitFor([moved] { return Slot().received == moved; }));
    EXPECT_EQ(Slot().start, start);
    EXPECT_TRUE(Committed().empty());
    Stop(SIGKILL);
  }
  Launch();
  ASSERT_TRUE(WaitFor([] { return Slot().received == 150000; }));
  ASSERT_TRUE(NetSimDisconnect(u"CMNET"));
  ASSERT_TRUE(WaitFor([] { return !Committed().empty() && Slot().start == 0; }));
  Stop(SIGTERM);
  const auto sessions = Committed();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].start, start);
  EXPECT_EQ(sessions[0].received + sessions[0].sent, 151552u);  // 150600 rounded up once to 1024 B
  EXPECT_EQ(sessions[0].sent, 600u);
  EXPECT_EQ(sessions[0].online % 60, 0u);
  EXPECT_LE(sessions[0].online, 120u);  // rounded once to 60 s, not once per restart
}

TEST_F(MonitorProcessTest, ALinkThatCycledWhileTheMonitorWasAwayStartsANewSession) {
  std::uint32_t address = 0;
  NetParseIpv4("10.20.30.40", address);
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  ASSERT_TRUE(NetSimConnect(u"CMNET", address, 4));
  ASSERT_TRUE(NetSimSetCounters(4, 2000, 600));
  Launch();
  ASSERT_TRUE(WaitFor([] { return Slot().received == 2000; }));
  Stop(SIGKILL);

  ASSERT_TRUE(NetSimDisconnect(u"CMNET"));
  ASSERT_TRUE(NetSimConnect(u"CMNET", address, 4));  // counters from zero again
  ASSERT_TRUE(NetSimSetCounters(4, 300, 30));
  Launch();
  ASSERT_TRUE(WaitFor([] { return !Committed().empty() && Slot().received == 300; }));
  Stop(SIGTERM);
  auto sessions = Committed();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].received, 2000u);
  EXPECT_EQ(sessions[0].sent, 600u);
  EXPECT_EQ(Slot().sent, 30u);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A history file on a full disk (/dev/full stands in for it): the session
// stays in memory and is retried, stderr says so once when writing starts
// failing and once when it works again, and nothing is lost.
TEST_F(MonitorProcessTest, AFullDiskIsReportedOnceAndCaughtUpWhenItFrees) {
  std::uint32_t address = 0;
  NetParseIpv4("10.20.30.40", address);
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  ASSERT_TRUE(NetSimConnect(u"CMNET", address, 4));
  ASSERT_TRUE(NetSimSetCounters(4, 1000, 10));
  const std::string errors = root_ + "/monitor.err";
  Launch({}, errors);
  ASSERT_TRUE(WaitFor([] { return Slot().received == 1000; }));

  std::string host;
  ASSERT_TRUE(DeviceToHostPath(kHistory, host));
  const std::string saved = host + ".saved";
  std::filesystem::rename(host, saved);
  std::filesystem::create_symlink("/dev/full", host);
  ASSERT_TRUE(NetSimSetCounters(4, 5000, 50));
  ASSERT_TRUE(WaitFor([&] { return CountOf(ReadText(errors), "cannot write") == 1; }));
  ASSERT_TRUE(NetSimDisconnect(u"CMNET"));  // the closing commit fails too
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(CountOf(ReadText(errors), "cannot write"), 1);  // once per failure streak

  std::filesystem::remove(host);
  std::filesystem::rename(saved, host);
  ASSERT_TRUE(WaitFor([] { return !Committed().empty(); }));
  ASSERT_TRUE(WaitFor([&] { return CountOf(ReadText(errors), "is written again") == 1; }));
  Stop(SIGTERM);
  const auto sessions = Committed();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].received, 5000u);
  EXPECT_EQ(sessions[0].sent, 50u);
  EXPECT_EQ(Slot().start, 0);
}

// The daily alarm of the settings, crossed while the monitor meters, is one
// line on stdout, once however long the day goes on.
TEST_F(MonitorProcessTest, AnAlarmCrossedIsOneLineOnStdout) {
  CDataCenter(kProgramDir, 0).SetAlarms(1, 1, 0, 0);  // 1 MB a day
  std::uint32_t address = 0;
  NetParseIpv4("10.20.30.40", address);
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  ASSERT_TRUE(NetSimConnect(u"CMNET", address, 4));
  ASSERT_TRUE(NetSimSetCounters(4, 1000, 0));
  const std::string out = root_ + "/monitor.out";
  auto printed = [&] {
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  Launch(out);
  ASSERT_TRUE(WaitFor([] { return Slot().received == 1000; }));
  ASSERT_TRUE(NetSimSetCounters(4, 2 * 1024 * 1024, 0));
  ASSERT_TRUE(WaitFor([&] { return !printed().empty(); }, 15));
  std::this_thread::sleep_for(std::chrono::seconds(6));  // another look finds nothing new
  Stop(SIGTERM);
  EXPECT_EQ(printed(), "bytrove-monitor: 提醒: 今日流量已超过1MB\n");
}

}  // namespace
