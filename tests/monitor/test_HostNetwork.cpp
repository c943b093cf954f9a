// The monitor on the host's real interfaces: a veth pair whose far end lives
// in a network namespace of the test's own. Traffic goes only to that
// namespace's address.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "history/CHistoryFile.h"
#include "monitor/CConnManager.h"
#include "monitor/CDataCenter.h"
#include "monitor/CTrafficMonitor.h"
#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"
#include "platform/net/ConnMgr.h"
#include "platform/net/NetBackend.h"
#include "platform/registry/Registry.h"

// Declared so that posix_spawn in the restart test can hand the test's own environment, including
// the BYTROVE_DEVICE_ROOT set just before it, to the monitor process.
extern char** environ;

namespace {

using namespace plat;

// Device path of the program folder. Each connection's history lives under it as
// WorkDir\<interface>.hst.
constexpr char16_t kProgramDir[] = u"\\Program Files\\Bytrove\\";

// Runs the command through the shell with all output discarded. It is true only when std::system
// returns zero, meaning the shell ran and the command exited with status 0.
bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Sends `count` datagrams of `size` bytes to address:9 (discard) from the
// host's side.
void SendUdp(const std::string& address, int count, int size) {
  // A failed ASSERT here returns from SendUdp only. The failure is recorded, but the calling test
  // goes on.
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(9);
  inet_pton(AF_INET, address.c_str(), &to.sin_addr);
  std::string payload(static_cast<std::size_t>(size), 'x');
  for (int i = 0; i < count; ++i) {
    sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // Pauses 2 ms after every 20th datagram, so a burst of 200 leaves in ten groups rather than
    // all at once.
    if (i % 20 == 19) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  close(fd);
}

class HostNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests are skipped, not failed, where the host cannot build the veth pair and namespace.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to create a veth pair and a network namespace";
    if (!Shell("ip netns list")) GTEST_SKIP() << "'ip netns' is not available";
    // The pid-derived tag keeps names apart between test processes running at once. For example,
    // pid 1234567 gives tag 34567, namespace bytrove-t34567, interfaces btv34567a and btv34567b,
    // and subnet 10.213.67.x, because 34567 % 250 = 67.
    int tag = static_cast<int>(getpid() % 100000);
    ns_ = "bytrove-t" + std::to_string(tag);
    near_ = "btv" + std::to_string(tag) + "a";
    far_ = "btv" + std::to_string(tag) + "b";
    std::string net = "10.213." + std::to_string(tag % 250) + ".";
    nearAddr_ = net + "1";
    farAddr_ = net + "2";
    // created_ is set as soon as the namespace exists, so TearDown removes the link and namespace
    // even when a later step fails and the test is skipped.
    created_ = Shell("ip netns add " + ns_);
    // Only the far end is configured and up. The near end stays on the host, down and without an
    // address, so each test decides when its session begins.
    if (!created_ || !Shell("ip link add " + near_ + " type veth peer name " + far_) ||
        !Shell("ip link set " + far_ + " netns " + ns_) ||
        !Shell("ip -n " + ns_ + " addr add " + farAddr_ + "/24 dev " + far_) ||
        !Shell("ip -n " + ns_ + " link set " + far_ + " up") || !Shell("ip -n " + ns_ + " link set lo up"))
      GTEST_SKIP() << "cannot create a veth pair into a network namespace here";

    char pattern[] = "/tmp/bytrove-hostnet.XXXXXX";
    root_ = mkdtemp(pattern);
    // The device root, registry and network backend all start fresh inside the new temporary
    // folder.
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
    ResetNetBackendForTest();
    // After the reset the backend reads the host's real interfaces, which is what these tests
    // meter.
    ASSERT_EQ(CurrentNetBackendKind(), NetBackendKind::Host);  // the default
    CreateDirectory(u"\\Program Files");
    CreateDirectory(kProgramDir);
  }
  void TearDown() override {
    // The monitor is given a raw pointer to the data center, so it is destroyed first.
    monitor_.reset();
    dc_.reset();
    if (created_) {
      Shell("ip link del " + near_);
      Shell("ip netns del " + ns_);
    }
    // root_ is empty when SetUp skipped before mkdtemp, and then there is nothing to reset or
    // delete.
    if (!root_.empty()) {
      ResetNetBackendForTest();
      ResetRegistryForTest();
      SetDeviceRootForTest("");
      std::filesystem::remove_all(root_);
    }
  }

  // Reads the open record of the near interface's history file. A start of 0 means no session is
  // open.
  HistoryRecord Slot() {
    CHistoryFile f;
    f.SetPath((std::u16string(kProgramDir) + u"WorkDir\\" + Utf8ToWide(near_) + u".hst").c_str());
    HistoryRecord r;
    f.ReadCurrent(r);
    return r;
  }
  // Polls until the session is (or is not) open, as the thread would.
  bool PollUntilActive(bool active) {
    // Makes up to 60 polls 50 ms apart, about three seconds plus polling time, before giving up.
    for (int i = 0; i < 60; ++i) {
      monitor_->Poll();
      if ((dc_->IsSessionActive(Utf8ToWide(near_).c_str()) != 0) == active) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string ns_, near_, far_, nearAddr_, farAddr_, root_;
  bool created_ = false;
  std::unique_ptr<CDataCenter> dc_;
  std::unique_ptr<CTrafficMonitor> monitor_;
};

TEST_F(HostNetworkTest, VethSessionOpensCountsAndEnds) {
  ConnMgrStart();
  dc_ = std::make_unique<CDataCenter>(kProgramDir, 0);
  // All-zero monitor settings keep the recorded figures as sampled, so the byte thresholds below
  // compare raw counts.
  dc_->SetMonitor(0, 0, 0, 0);
  monitor_ = std::make_unique<CTrafficMonitor>(dc_.get(), nullptr, false);
  std::u16string name = Utf8ToWide(near_);
  // HasConnection answers 1 or 0. The near end counts as a connection as soon as it exists, even
  // while down.
  ASSERT_EQ(dc_->HasConnection(name.c_str()), 1);
  EXPECT_EQ(dc_->HasConnection(u"lo"), 0);  // loopback is never a connection

  monitor_->Poll();
  EXPECT_EQ(dc_->IsSessionActive(name.c_str()), 0);  // down, no address

  ASSERT_TRUE(Shell("ip addr add " + nearAddr_ + "/24 dev " + near_));
  ASSERT_TRUE(Shell("ip link set " + near_ + " up"));
  ASSERT_TRUE(PollUntilActive(true));
  HistoryRecord opened = Slot();
  EXPECT_NE(opened.start, 0);
  // The veth may already have moved bytes before coming up. The session counts only from the
  // moment it opened, so it starts well under 100000.
  EXPECT_LT(opened.sent, 100000u);  // counted from the moment it came up

  // Our own address is reached through loopback: the veth does not move.
  SendUdp(nearAddr_, 200, 1000);
  monitor_->Poll();
  HistoryRecord own = Slot();
  // 200 datagrams of 1000 bytes to our own address stay on loopback, so the veth grows by less
  // than 50000.
  EXPECT_LT(own.sent - opened.sent, 50000u);

  // The first datagram makes the kernel resolve the far address. The 200 ms wait lets that finish,
  // so the burst is not held back while resolution is pending.
  SendUdp(farAddr_, 1, 100);  // resolves the neighbour first
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  SendUdp(farAddr_, 200, 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  monitor_->Poll();
  HistoryRecord busy = Slot();
  // 200 datagrams × 1000 payload bytes = 200000, and headers only add to that.
  EXPECT_GE(busy.sent - own.sent, 200000u);

  ASSERT_TRUE(Shell("ip link set " + near_ + " down"));
  ASSERT_TRUE(PollUntilActive(false));
  CHistoryFile f;
  f.SetPath((std::u16string(kProgramDir) + u"WorkDir\\" + name + u".hst").c_str());
  HistoryRecord last;
  // ReadLast returns 1 once the ended session has been committed. That record carries the burst,
  // and the open slot is cleared, with start back to 0.
  ASSERT_EQ(f.ReadLast(last), 1);
  EXPECT_GE(last.sent, 200000u);
  EXPECT_EQ(Slot().start, 0);
}

}  // namespace

namespace {

TEST_F(HostNetworkTest, DialAndReleaseRunTheConnectionsCommands) {
  ConnMgrStart();
  std::u16string name = Utf8ToWide(near_);
  {
    CConnManager manager;
    // This manager lives in its own scope and is gone before the registry is configured. With no
    // dial command, Connect returns null.
    EXPECT_EQ(manager.Connect(name.c_str()), nullptr);  // no command configured: a clean failure
  }
  RegKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE,
                     u"Comm\\ConnMgr\\Providers\\{5B1F2E70-93C4-4D6A-A2E8-7F0C3B9D1E42}\\Device\\Connections\\" + name),
            ERROR_SUCCESS);
  // The commands name the interface through BYTROVE_CONNECTION, so Connect must set that variable
  // before running them. The dial command adds the address and brings the link up, which is what
  // opens a session.
  ASSERT_EQ(RegSetString(key.Get(), u"DialCommand",
                         Utf8ToWide("ip addr add " + nearAddr_ + "/24 dev \"$BYTROVE_CONNECTION\" && ip link set " +
                                    near_ + " up")),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetString(key.Get(), u"ReleaseCommand", Utf8ToWide("ip link set \"$BYTROVE_CONNECTION\" down")),
            ERROR_SUCCESS);

  CConnManager manager;
  ConnHandle handle = manager.Connect(name.c_str());
  ASSERT_NE(handle, nullptr);
  // The data center and monitor are built only after Connect, so their first polls already find
  // the link up.
  dc_ = std::make_unique<CDataCenter>(kProgramDir, 0);
  monitor_ = std::make_unique<CTrafficMonitor>(dc_.get(), nullptr, false);
  EXPECT_TRUE(PollUntilActive(true));
  // Release runs the release command, which takes the link down and so ends the session.
  EXPECT_TRUE(manager.Release(handle));
  EXPECT_TRUE(PollUntilActive(false));
}

}  // namespace

namespace {

// Calls done every 50 ms until it returns true or the steady-clock deadline passes. Changes to the
// wall clock do not shorten or stretch the wait.
bool WaitFor(const std::function<bool()>& done, int seconds = 15) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The real bytrove-monitor on the host's interfaces, killed outright while
// the link stays up and started again: one session, each byte counted once.
TEST_F(HostNetworkTest, MonitorKilledAndRestartedWhileTheLinkStaysUpCountsEachByteOnce) {
  const char* build = std::getenv("BYTROVE_BUILD_DIR");
  std::string program = std::string(build ? build : ".") + "/monitor/bytrove-monitor";
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "bytrove-monitor is not built at " << program;
  // The spawned monitor inherits this variable through environ and so works on the same temporary
  // device root.
  setenv("BYTROVE_DEVICE_ROOT", root_.c_str(), 1);
  // A temporary data center stores all-zero monitor settings before the child starts and is
  // destroyed at the end of the statement.
  CDataCenter(kProgramDir, 0).SetMonitor(0, 0, 0, 0);
  const std::u16string name = Utf8ToWide(near_);
  CHistoryFile file;
  file.SetPath((std::u16string(kProgramDir) + u"WorkDir\\" + name + u".hst").c_str());
  // Reads up to four records and keeps those with a nonzero start. A negative result from
  // ReadRecords leaves the list empty.
  auto committed = [&] {
    HistoryRecord page[4];
    std::vector<HistoryRecord> out;
    if (file.ReadRecords(page, 4, 0, -1) >= 0)
      for (const auto& r : page)
        if (r.start) out.push_back(r);
    return out;
  };
  pid_t pid = -1;
  // A check that fails ends the test early: the monitor ends with it, or it
  // would meter the host on its own and hold CTest's output open.
  struct Reaper {
    pid_t& pid;
    ~Reaper() {
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } reaper{pid};
  auto launch = [&] {
    char* argv[] = {program.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  };
  // waitpid reaps the child before pid is cleared, so no zombie is left and the Reaper does
  // nothing more.
  auto stop = [&](int signal) {
    kill(pid, signal);
    waitpid(pid, nullptr, 0);
    pid = -1;
  };

  ASSERT_TRUE(Shell("ip addr add " + nearAddr_ + "/24 dev " + near_));
  ASSERT_TRUE(Shell("ip link set " + near_ + " up"));
  SendUdp(farAddr_, 1, 100);  // resolves the neighbour first
  launch();
  ASSERT_TRUE(WaitFor([&] { return Slot().start != 0; }));
  const std::int64_t start = Slot().start;
  SendUdp(farAddr_, 200, 1000);
  ASSERT_TRUE(WaitFor([&] { return Slot().sent >= 200000; }));
  // SIGKILL gives the monitor no chance to commit, so the session stays open in the slot.
  stop(SIGKILL);

  // These 200000 bytes move while no monitor runs. The restarted monitor must still take them from
  // the interface counters.
  SendUdp(farAddr_, 200, 1000);  // while no monitor runs
  launch();
  ASSERT_TRUE(WaitFor([&] { return Slot().sent >= 400000; }));
  EXPECT_EQ(Slot().start, start);
  EXPECT_TRUE(committed().empty());

  ASSERT_TRUE(Shell("ip link set " + near_ + " down"));
  ASSERT_TRUE(WaitFor([&] { return !committed().empty() && Slot().start == 0; }));
  stop(SIGTERM);
  const auto sessions = committed();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].start, start);
  EXPECT_GE(sessions[0].sent, 400000u);
  // Two bursts give at least 400000. Counting the first burst again on restart would push the
  // total past 600000.
  EXPECT_LT(sessions[0].sent, 500000u);  // counted twice it would be 600000 and more
}

}  // namespace
