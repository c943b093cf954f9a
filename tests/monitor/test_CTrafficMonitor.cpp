// The monitor on the simulated device, pass by pass, into the history files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "history/CHistoryFile.h"
#include "monitor/CDataCenter.h"
#include "monitor/CTrafficMonitor.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"
#include "platform/net/ConnMgr.h"
#include "platform/net/NetBackend.h"
#include "platform/net/NetBackendStore.h"
#include "platform/net/NetSim.h"
#include "platform/registry/Registry.h"

namespace {

using namespace plat;

constexpr char16_t kProgramDir[] = u"\\Program Files\\Bytrove\\";
constexpr std::uint32_t kOwner = 0x4711;

std::atomic<int> g_posts{0};
bool CountPost(std::uint32_t window, std::uint32_t message) {
  EXPECT_EQ(window, kOwner);
  EXPECT_EQ(message, 0x0702u);
  ++g_posts;
  return true;
}

std::uint32_t Ip(const char* text) {
  std::uint32_t a = 0;
  NetParseIpv4(text, a);
  return a;
}

class CountingMonitor : public CTrafficMonitor {
 public:
  explicit CountingMonitor(CDataCenter* dc) : CTrafficMonitor(dc, &CountPost, false) {}
  ~CountingMonitor() override { StopThread(); }
  int bookmarkUpdates = 0;

 protected:
  void OnSessionsStarted() override { ++bookmarkUpdates; }
};

class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bytrove-monitor.XXXXXX";
    root_ = mkdtemp(pattern);
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
    ResetNetBackendForTest();
    ASSERT_TRUE(SetNetBackendSetting(NetBackendKind::Simulated));
    CreateDirectory(u"\\Program Files");
    CreateDirectory(kProgramDir);
    g_posts = 0;
  }
  void TearDown() override {
    monitor_.reset();
    dc_.reset();
    NetSetClockForTest(0);
    ResetNetBackendForTest();
    ResetRegistryForTest();
    SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }

  // The model and the monitor, as the frame builds them; no rounding so
  // that committed figures are the sampled ones.
  void Start() {
    dc_ = std::make_unique<CDataCenter>(kProgramDir, kOwner);
    dc_->SetMonitor(0, 0, 0, 0);
    monitor_ = std::make_unique<CountingMonitor>(dc_.get());
  }
  int Poll() {
    int before = g_posts;
    monitor_->Poll();
    return g_posts - before;
  }

  static CHistoryFile History(const char16_t* name) {
    CHistoryFile f;
    f.SetPath((std::u16string(kProgramDir) + u"WorkDir\\" + name + u".hst").c_str());
    return f;
  }
  static HistoryRecord Slot(const char16_t* name) {
    HistoryRecord r;
    History(name).ReadCurrent(r);
    return r;
  }
  static std::vector<HistoryRecord> Committed(const char16_t* name) {
    std::vector<HistoryRecord> out(64);
    CHistoryFile f = History(name);
    std::int64_t offset = -1;
    std::size_t n = 0;
    do {
      HistoryRecord page[64];
      offset = f.ReadRecords(page, 64, 0, offset);
      for (const auto& r : page)
        if (r.start != 0 && n < out.size()) out[n++] = r;
    } while (offset >= 0 && n < out.size());
    out.resize(n);
    return out;
  }

  std::string root_;
  std::unique_ptr<CDataCenter> dc_;
  std::unique_ptr<CountingMonitor> monitor_;
};

TEST_F(MonitorTest, ConnectingInBetweenKeepsOneSession) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  Start();
  ASSERT_EQ(dc_->GetConnectionCount(), 1);
  EXPECT_EQ(Poll(), 0);  // disconnected: nothing changed
  EXPECT_EQ(dc_->IsSessionActive(u"CMNET"), 0);

  ASSERT_TRUE(NetSimConnect(u"CMNET", Ip("10.0.0.5"), 5));
  ASSERT_TRUE(NetSimSetCounters(5, 100, 50));
  EXPECT_EQ(Poll(), 1);
  HistoryRecord first = Slot(u"CMNET");
  EXPECT_NE(first.start, 0);
  EXPECT_EQ(first.received, 100u);
  EXPECT_EQ(first.sent, 50u);
  EXPECT_EQ(dc_->GetInterfaceIndex(u"CMNET"), 5u);  // found through the address table

  ASSERT_TRUE(NetSimSetStatus(u"CMNET", kConnStatusWaitingConnection));
  ASSERT_TRUE(NetSimSetCounters(5, 300, 80));
  EXPECT_EQ(Poll(), 0);  // connecting: left as it is
  EXPECT_EQ(dc_->IsSessionActive(u"CMNET"), 1);
  EXPECT_EQ(Slot(u"CMNET").received, 100u);

  ASSERT_TRUE(NetSimSetStatus(u"CMNET", kConnStatusConnected));
  EXPECT_EQ(Poll(), 1);
  EXPECT_EQ(Slot(u"CMNET").start, first.start);
  EXPECT_EQ(Slot(u"CMNET").received, 300u);
  EXPECT_TRUE(Committed(u"CMNET").empty());

  ASSERT_TRUE(NetSimDisconnect(u"CMNET"));
  EXPECT_EQ(Poll(), 1);
  auto sessions = Committed(u"CMNET");
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].received, 300u);
  EXPECT_EQ(sessions[0].sent, 80u);
  EXPECT_EQ(Slot(u"CMNET").start, 0);
  EXPECT_EQ(monitor_->bookmarkUpdates, 1);
}

TEST_F(MonitorTest, DroppingOutOfTheListEndsTheSessionQuietly) {
  ASSERT_TRUE(NetSimAddConnection(u"A"));
  ASSERT_TRUE(NetSimAddConnection(u"B"));
  ASSERT_TRUE(NetSimConnect(u"A", Ip("10.0.0.3"), 3));
  Start();
  EXPECT_EQ(Poll(), 1);

  ASSERT_TRUE(NetSimSetListed(u"A", false));
  EXPECT_EQ(Poll(), 0);  // ended, but nothing else changed: no redraw
  EXPECT_EQ(dc_->IsSessionActive(u"A"), 0);
  EXPECT_EQ(Committed(u"A").size(), 1u);

  // Back and connected with B also connected: B's sample asks for a redraw
  // even in a pass where A drops out.
  ASSERT_TRUE(NetSimSetListed(u"A", true));
  ASSERT_TRUE(NetSimSetCounters(3, 777, 7));  // a session of its own
  ASSERT_TRUE(NetSimConnect(u"B", Ip("10.0.0.9"), 9));
  EXPECT_EQ(Poll(), 1);
  EXPECT_EQ(dc_->IsSessionActive(u"A"), 1);
  ASSERT_TRUE(NetSimSetListed(u"A", false));
  EXPECT_EQ(Poll(), 1);
  EXPECT_EQ(dc_->IsSessionActive(u"A"), 0);
  EXPECT_EQ(Committed(u"A").size(), 2u);

}

// With no figures on screen, moving counters wake no one; a session that
// opens or closes still does, and the figures are kept all the same.
TEST_F(MonitorTest, HiddenFiguresAskForNoRedrawButSessionChangesDo) {
  ASSERT_TRUE(NetSimAddConnection(u"A"));
  Start();
  dc_->SetFiguresShown(false);
  EXPECT_EQ(Poll(), 0);  // nothing connected, nothing changed

  ASSERT_TRUE(NetSimConnect(u"A", Ip("10.0.0.3"), 3));
  EXPECT_EQ(Poll(), 1);  // opened
  ASSERT_TRUE(NetSimSetCounters(3, 5000, 600));
  EXPECT_EQ(Poll(), 0);  // only the figures moved
  EXPECT_EQ(Slot(u"A").received, 5000u);

  dc_->SetFiguresShown(true);
  ASSERT_TRUE(NetSimSetCounters(3, 6000, 700));
  EXPECT_EQ(Poll(), 1);
  dc_->SetFiguresShown(false);
  ASSERT_TRUE(NetSimDisconnect(u"A"));
  EXPECT_EQ(Poll(), 1);  // closed
  EXPECT_EQ(Committed(u"A").size(), 1u);
}

TEST_F(MonitorTest, TwoConnectionsKeepTheirOwnInterfacesAndCounters) {
  ASSERT_TRUE(NetSimAddConnection(u"A"));
  ASSERT_TRUE(NetSimAddConnection(u"B"));
  ASSERT_TRUE(NetSimAddConnection(u"Elsewhere", nullptr, u""));  // no destination: not tracked
  ASSERT_TRUE(NetSimConnect(u"A", Ip("10.0.0.3"), 3));
  ASSERT_TRUE(NetSimConnect(u"B", Ip("10.0.0.9"), 9));
  ASSERT_TRUE(NetSimConnect(u"Elsewhere", Ip("10.0.0.4"), 4));
  ASSERT_TRUE(NetSimSetCounters(3, 1000, 10));
  ASSERT_TRUE(NetSimSetCounters(9, 2000, 20));
  Start();
  EXPECT_EQ(dc_->GetConnectionCount(), 2);
  EXPECT_EQ(dc_->HasConnection(u"Elsewhere"), 0);
  Poll();
  EXPECT_EQ(dc_->GetInterfaceIndex(u"A"), 3u);
  EXPECT_EQ(dc_->GetInterfaceIndex(u"B"), 9u);
  EXPECT_EQ(Slot(u"A").received, 1000u);
  EXPECT_EQ(Slot(u"B").received, 2000u);
  EXPECT_EQ(Slot(u"B").sent, 20u);
  EXPECT_EQ(monitor_->bookmarkUpdates, 1);  // two sessions opened, one request

  Poll();
  EXPECT_EQ(monitor_->bookmarkUpdates, 1);
}

// The interface counters wrap at 2^32 between two samples: the step across
// is what moved. The session itself passes 4 GiB without losing a byte: its
// first record is committed full and a continuation record goes on.
TEST_F(MonitorTest, CountersPast4GiBWrapAndTheSessionGoesOn) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  ASSERT_TRUE(NetSimConnect(u"CMNET", Ip("10.0.0.5"), 5));
  Start();
  NetSetClockForTest(1'000'000'000);
  ASSERT_TRUE(NetSimSetCounters(5, 0xFFFFFFFFull - 999, 7));
  ASSERT_TRUE(NetSimSetRate(5, 1000, 0));
  Poll();
  EXPECT_EQ(Slot(u"CMNET").received, 0xFFFFFFFFu - 999);
  NetSetClockForTest(1'000'003'000);  // three seconds later: 2^32 + 2000
  Poll();
  HistoryRecord current;
  std::uint32_t delta = 0;
  dc_->GetCurrentSession(u"CMNET", &current, nullptr, &delta);
  EXPECT_EQ(delta, 3000u);  // the step across the wrap, not a huge number
  EXPECT_EQ(current.received, 0x100000000u + 2000);
  EXPECT_EQ(current.sent, 7u);
  const auto committed = Committed(u"CMNET");
  ASSERT_EQ(committed.size(), 1u);
  EXPECT_EQ(committed[0].received, 0xFFFFFFFFu - 999);
  EXPECT_FALSE(IsContinuationRecord(committed[0]));
  HistoryRecord slot = Slot(u"CMNET");
  EXPECT_TRUE(IsContinuationRecord(slot));
  EXPECT_EQ(slot.received, 3000u);
  EXPECT_EQ(slot.sent, 0u);
  EXPECT_GT(slot.start, committed[0].start);

  ASSERT_TRUE(NetSimDisconnect(u"CMNET"));
  Poll();
  HistoryRecord last;
  dc_->GetLastSession(u"CMNET", &last);
  EXPECT_EQ(last.received, 0x100000000u + 2000);
  EXPECT_EQ(last.start, committed[0].start);
  HistoryRecord today;
  today.start = plat::Now();
  dc_->GetDayTotals(u"CMNET", &today);
  EXPECT_EQ(today.received + today.sent, 0x100000000u + 2007);
}

TEST_F(MonitorTest, AnUnidentifiedInterfaceKeepsTheFigures) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  ASSERT_TRUE(NetSimConnect(u"CMNET", Ip("10.0.0.5"), 5));
  ASSERT_TRUE(NetSimSetCounters(5, 500, 60));
  Start();
  Poll();
  ASSERT_EQ(Slot(u"CMNET").received, 500u);

  ASSERT_TRUE(NetSimRemoveInterface(5));  // the row is gone this pass
  Poll();
  EXPECT_EQ(Slot(u"CMNET").received, 500u);
  EXPECT_EQ(Slot(u"CMNET").sent, 60u);
  EXPECT_EQ(dc_->IsSessionActive(u"CMNET"), 1);
}

TEST_F(MonitorTest, WithoutAnAddressTheFirstUpInterfaceCarriesTheSession) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  NetSimInterface down;
  down.index = 2;
  down.operStatus = 2;
  ASSERT_TRUE(NetSimAddInterface(down));
  NetSimInterface connecting;
  connecting.index = 3;
  connecting.operStatus = 3;
  ASSERT_TRUE(NetSimAddInterface(connecting));
  ASSERT_TRUE(NetSimConnect(u"CMNET", 0, 6));
  ASSERT_TRUE(NetSimSetCounters(6, 42, 24));
  ASSERT_TRUE(NetSimSetCounters(2, 1, 1));
  Start();
  Poll();
  EXPECT_EQ(dc_->GetInterfaceIndex(u"CMNET"), 6u);  // not loopback (1), not 2 or 3
  EXPECT_EQ(Slot(u"CMNET").received, 42u);
}

TEST_F(MonitorTest, InterfaceIsChosenOncePerSessionWithAnAddressAndEveryPassWithout) {
  // With an address: the index found at the first sample stays, even when
  // the address table later names another interface.
  ASSERT_TRUE(NetSimAddConnection(u"A"));
  ASSERT_TRUE(NetSimAddConnection(u"B"));
  ASSERT_TRUE(NetSimConnect(u"A", Ip("10.0.0.5"), 5));
  ASSERT_TRUE(NetSimSetCounters(5, 111, 11));
  Start();
  Poll();
  ASSERT_EQ(dc_->GetInterfaceIndex(u"A"), 5u);
  ASSERT_TRUE(NetSimConnect(u"A", Ip("10.0.0.5"), 8));
  ASSERT_TRUE(NetSimSetCounters(8, 999, 99));
  ASSERT_TRUE(NetSimSetCounters(5, 222, 22));
  Poll();
  EXPECT_EQ(dc_->GetInterfaceIndex(u"A"), 5u);
  EXPECT_EQ(Slot(u"A").received, 222u);

  // Without one: the first usable row is taken again on every pass.
  ASSERT_TRUE(NetSimDisconnect(u"A"));
  ASSERT_TRUE(NetSimRemoveInterface(5));
  Poll();
  NetSimInterface later;
  later.index = 3;
  later.operStatus = 2;  // down for now
  ASSERT_TRUE(NetSimAddInterface(later));
  ASSERT_TRUE(NetSimConnect(u"B", 0, 6));
  ASSERT_TRUE(NetSimSetCounters(6, 60, 6));
  ASSERT_TRUE(NetSimSetCounters(3, 30, 3));
  Poll();
  EXPECT_EQ(dc_->GetInterfaceIndex(u"B"), 6u);
  EXPECT_EQ(Slot(u"B").received, 60u);
  ASSERT_TRUE(NetSimSetOperStatus(3, 5));
  Poll();
  EXPECT_EQ(dc_->GetInterfaceIndex(u"B"), 3u);
  // The other interface's counters are a new base: what the session had
  // stays, and only that interface's increase is added from now on.
  EXPECT_EQ(Slot(u"B").received, 60u);
  ASSERT_TRUE(NetSimSetCounters(3, 35, 4));
  Poll();
  EXPECT_EQ(Slot(u"B").received, 65u);
  EXPECT_EQ(Slot(u"B").sent, 7u);
}

TEST_F(MonitorTest, FailedStatusQueryEndsThePassWithoutEffect) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  ASSERT_TRUE(NetSimConnect(u"CMNET", Ip("10.0.0.5"), 5));
  ASSERT_TRUE(NetSimSetCounters(5, 500, 60));
  Start();
  ASSERT_EQ(Poll(), 1);

  // The device state cannot be read: the Connection Manager fails.
  std::filesystem::path state = std::filesystem::path(root_) / ".net" / "sim.state";
  std::filesystem::rename(state, state.string() + ".away");
  std::filesystem::create_directory(state);
  std::vector<unsigned char> buffer(4096);
  std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
  ASSERT_NE(ConnMgrQueryDetailedStatus(buffer.data(), &size), kConnMgrOk);
  EXPECT_EQ(Poll(), 0);
  EXPECT_EQ(dc_->IsSessionActive(u"CMNET"), 1);
  EXPECT_EQ(Slot(u"CMNET").received, 500u);
  EXPECT_TRUE(Committed(u"CMNET").empty());

  // Readable again: the next pass carries on with the same session.
  std::filesystem::remove(state);
  std::filesystem::rename(state.string() + ".away", state);
  ASSERT_TRUE(NetSimSetCounters(5, 800, 90));
  EXPECT_EQ(Poll(), 1);
  EXPECT_EQ(Slot(u"CMNET").received, 800u);
  EXPECT_TRUE(Committed(u"CMNET").empty());
  EXPECT_EQ(monitor_->bookmarkUpdates, 1);
}

std::mutex g_timesLock;
std::vector<std::chrono::steady_clock::time_point> g_postTimes;
bool RecordPost(std::uint32_t, std::uint32_t) {
  std::lock_guard<std::mutex> hold(g_timesLock);
  g_postTimes.push_back(std::chrono::steady_clock::now());
  return true;
}
std::size_t PostCount() {
  std::lock_guard<std::mutex> hold(g_timesLock);
  return g_postTimes.size();
}

TEST_F(MonitorTest, ThreadPassesASecondApartAndStoppingWaitsOutTheSecond) {
  using namespace std::chrono;
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  ASSERT_TRUE(NetSimConnect(u"CMNET", Ip("10.0.0.5"), 5));
  g_postTimes.clear();
  dc_ = std::make_unique<CDataCenter>(kProgramDir, kOwner);
  auto monitor = std::make_unique<CTrafficMonitor>(dc_.get(), &RecordPost);
  auto deadline = steady_clock::now() + seconds(10);
  while (PostCount() < 2 && steady_clock::now() < deadline) std::this_thread::sleep_for(milliseconds(10));
  ASSERT_GE(PostCount(), 2u);
  monitor.reset();
  auto stopped = steady_clock::now();

  std::lock_guard<std::mutex> hold(g_timesLock);
  for (std::size_t i = 1; i < g_postTimes.size(); ++i)
    EXPECT_GE(g_postTimes[i] - g_postTimes[i - 1], milliseconds(990)) << "pass " << i;
  EXPECT_GE(stopped - g_postTimes.back(), milliseconds(990));  // the last pass's wait ran out
  EXPECT_LE(g_postTimes.size(), 3u);
}

}  // namespace
