/*
 * Tests CDataCenter against a simulated device file system rooted in a fresh temporary folder,
 * with the time zone pinned and the tick offset cleared, so day and month boundaries and session
 * clocks are predictable. The fixture's helpers reach the same history file the data center
 * writes: they read its committed records in file order and write records straight into it,
 * bypassing the data center and its rounding. The cases cover billing rounding, the session
 * lifecycle, name handling, the day and month caches, recovery of a session left in the file's
 * current slot (including a real SIGKILL), the re-entrant lock, the work folder, escaped file
 * names, write failures and set-aside slots.
 */
#include "monitor/CDataCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "history/CHistoryFile.h"
#include "history/HistoryFileName.h"
#include "platform/base/Sync.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"

namespace {

// The data center keeps its history files in WorkDir under the program folder unless the settings
// name another folder.
constexpr char16_t kDir[] = u"\\Program Files\\Bytrove\\";
constexpr char16_t kWork[] = u"\\Program Files\\Bytrove\\WorkDir\\";

// Converts a wall-clock time in the zone SetUp pins into the time scale of HistoryRecord::start;
// it is only called inside test bodies, so it always runs after tzset.
std::int64_t Local(int y, int mo, int d, int h = 0, int mi = 0) {
  plat::SystemTime st;
  st.year = y;
  st.month = mo;
  st.day = d;
  st.hour = h;
  st.minute = mi;
  return plat::LocalToTime(st);
}

class DataCenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // POSIX form for a fixed UTC+8 zone with no daylight saving, so midnight and month starts
    // never shift during a test.
    setenv("TZ", "CST-8", 1);
    tzset();
    // mkdtemp rewrites the pattern in place; the result is copied into root_ before the array goes
    // out of scope.
    char pattern[] = "/tmp/bytrove_model_XXXXXX";
    root_ = mkdtemp(pattern);
    plat::SetDeviceRootForTest(root_);
    plat::ResetRegistryForTest();
    // Offsets are in milliseconds (125000 gives about 125 seconds online below); zero means
    // sessions start with no artificial advance.
    plat::SetTickOffsetForTest(0);
    // Only the program folder exists at first; WorkDir is created by the data center on
    // AddConnection, or by a test before writing files directly.
    ASSERT_TRUE(plat::CreateDirectory(u"\\Program Files"));
    ASSERT_TRUE(plat::CreateDirectory(kDir));
  }
  void TearDown() override {
    // Undone in reverse order, with the device root cleared before its host folder is removed.
    plat::SetTickOffsetForTest(0);
    plat::ResetRegistryForTest();
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }

  // Goes through HistoryFileName so that names with escaped characters resolve to the same file
  // the data center uses.
  static CHistoryFile History(const std::u16string& name) {
    CHistoryFile f;
    f.SetPath((std::u16string(kWork) + HistoryFileName(name)).c_str());
    return f;
  }
  // Each result offset other than -1 both marks the page as valid and feeds the next call; entries
  // with a zero start are unused and skipped. Tests rely on the oldest record coming first.
  static std::vector<HistoryRecord> Committed(const std::u16string& name) {
    CHistoryFile f = History(name);
    std::vector<HistoryRecord> out;
    HistoryRecord page[4];
    for (std::int64_t off = f.ReadRecords(page, 4, 0, -1); off != -1; off = f.ReadRecords(page, 4, 0, off))
      for (const auto& r : page)
        if (r.start) out.push_back(r);
    return out;
  }
  // Writing to the current slot and then committing mimics a session closing, but without any
  // rounding, so the stored figures are exactly those given.
  static void CommitDirect(const std::u16string& name, const HistoryRecord& r) {
    CHistoryFile f = History(name);
    ASSERT_EQ(f.WriteCurrent(r), 1);
    ASSERT_EQ(f.CommitCurrent(), 1);
  }

  std::string root_;
};

// Bytes are rounded on received plus sent, with all the difference added to received, and an exact
// multiple still gains a unit. For example 1024 + 1024 = 2048 bills 3072, leaving received 2048;
// 1100 bills 2048, so received is 1048. In the 64-bit row, 0x100000100 rounds to 0x100000400, so
// received becomes 0x100000200. A unit of 0 leaves a figure unrounded.
TEST(ConnStatRounding, ExactMultiplesGainAFullUnitOnTheReceivedCount) {
  const struct {
    std::uint64_t received, sent, online;
    std::uint32_t flowUnit, timeUnit;
    std::uint64_t wantReceived, wantOnline;
  } cases[] = {
      {0, 0, 0, 1024, 60, 1024, 60},          // an empty session is one unit of each
      {1024, 1024, 120, 1024, 60, 2048, 180},  // two units become three
      {100, 1000, 59, 1024, 60, 1048, 60},    // up to the next multiple
      {0, 1000, 61, 1024, 60, 24, 120},       // the rounding all goes to received
      {500, 7, 30, 0, 0, 500, 30},            // rounding off
      {0xFFFFFF00u, 0x200, 0, 1024, 0, 0x100000200u, 0},  // 64-bit: nothing wraps
  };
  // Every case also checks that sent is never changed by rounding.
  for (const auto& c : cases) {
    HistoryRecord r;
    r.received = c.received;
    r.sent = c.sent;
    r.online = c.online;
    CConnStat::Round(r, c.flowUnit, c.timeUnit);
    EXPECT_EQ(r.received, c.wantReceived) << c.received << "+" << c.sent;
    EXPECT_EQ(r.sent, c.sent);
    EXPECT_EQ(r.online, c.wantOnline) << c.online;
  }
}

TEST_F(DataCenterTest, SessionOpensUpdatesAndClosesRounded) {
  CDataCenter dc(kDir, 0);
  ASSERT_EQ(dc.AddConnection(u"GPRS"), 1);
  EXPECT_TRUE(plat::FileExists(u"\\Program Files\\Bytrove\\WorkDir\\GPRS.hst"));
  // The start lies 10 seconds in the past, yet online ends near 125 seconds rather than 135, so
  // online follows ticks counted from StartSession, not the start time.
  const std::int64_t start = plat::Now() - 10;
  ASSERT_EQ(dc.StartSession(u"GPRS", start, 0x0A000001), 1);
  EXPECT_EQ(dc.IsSessionActive(u"GPRS"), 1);
  ASSERT_EQ(dc.SetInterfaceIndex(u"GPRS", 7), 1);

  // Counters are cumulative. From (0x10, 0) to (0x30, 0x20), received and sent each rise by 0x20,
  // and that sum gives the delta of 0x40.
  ASSERT_EQ(dc.UpdateSession(u"GPRS", 0x10, 0), 1);
  plat::SetTickOffsetForTest(125000);
  ASSERT_EQ(dc.UpdateSession(u"GPRS", 0x30, 0x20), 1);
  HistoryRecord cur;
  std::uint32_t ip = 0, delta = 0;
  ASSERT_EQ(dc.GetCurrentSession(u"GPRS", &cur, &ip, &delta), 1);
  EXPECT_EQ(ip, 0x0A000001u);
  EXPECT_EQ(delta, 0x40u);
  EXPECT_EQ(cur.start, start);
  EXPECT_GE(cur.online, 125u);
  EXPECT_LE(cur.online, 127u);
  HistoryRecord slot;
  History(u"GPRS").ReadCurrent(slot);
  EXPECT_EQ(slot, cur);  // the slot holds every update

  // On closing, 0x50 bytes bill 1024 and about 125 seconds bill 180, which is what the committed
  // record holds.
  ASSERT_EQ(dc.EndSession(u"GPRS"), 1);
  EXPECT_EQ(dc.IsSessionActive(u"GPRS"), 0);
  EXPECT_EQ(dc.GetInterfaceIndex(u"GPRS"), 0u);
  // After the end, the current session can still be read with its address cleared, and the delta
  // pointer may be null.
  ASSERT_EQ(dc.GetCurrentSession(u"GPRS", &cur, &ip, nullptr), 1);
  EXPECT_EQ(ip, 0u);
  const auto all = Committed(u"GPRS");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].received, 1024u - 0x20u);
  EXPECT_EQ(all[0].sent, 0x20u);
  EXPECT_EQ(all[0].online, 180u);
  HistoryRecord last;
  ASSERT_EQ(dc.GetLastSession(u"GPRS", &last), 1);
  EXPECT_EQ(last, all[0]);
  // A second EndSession or a later UpdateSession has no open session to act on, so both return 0
  // and no record is added.
  EXPECT_EQ(dc.EndSession(u"GPRS"), 0);  // nothing open: no phantom session
  EXPECT_EQ(dc.UpdateSession(u"GPRS", 1, 1), 0);
  EXPECT_EQ(Committed(u"GPRS").size(), 1u);
}

// The defaults give one unit of 1024 bytes and 60 seconds even for an empty session. Judging by
// the outcomes, the first and third SetMonitor arguments switch flow and time rounding: with both
// off, 300 bytes and about zero seconds are stored as they are.
TEST_F(DataCenterTest, EmptySessionIsStoredAsOneUnitEach) {
  CDataCenter dc(kDir, 0);
  dc.AddConnection(u"GPRS");
  dc.StartSession(u"GPRS", plat::Now(), 0);
  dc.EndSession(u"GPRS");
  dc.SetMonitor(0, 1024, 0, 60);  // rounding off for the next one
  dc.StartSession(u"GPRS", plat::Now(), 0);
  dc.UpdateSession(u"GPRS", 300, 1);
  dc.EndSession(u"GPRS");
  // The time unit is read as the settings report it: always one minute,
  // whatever is stored.
  dc.SetMonitor(1, 512, 1, 0);
  dc.StartSession(u"GPRS", plat::Now(), 0);
  dc.EndSession(u"GPRS");
  const auto all = Committed(u"GPRS");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].received, 1024u);
  EXPECT_EQ(all[0].online, 60u);
  EXPECT_EQ(all[1].received, 300u);
  EXPECT_EQ(all[1].online, 0u);
  EXPECT_EQ(all[2].received, 512u);
  EXPECT_EQ(all[2].online, 60u);
}

// Names compare without regard to case, so CMNET and cmnet count as one connection.
TEST_F(DataCenterTest, NamesIgnoreCaseAndTheNameBufferRule) {
  CDataCenter dc(kDir, 0);
  dc.AddConnection(u"CMNET");
  dc.AddConnection(u"cmnet");
  dc.AddConnection(u"中国移动");
  EXPECT_EQ(dc.GetConnectionCount(), 2);
  EXPECT_EQ(dc.HasConnection(u"CmNeT"), 1);
  EXPECT_EQ(dc.HasConnection(nullptr), 0);
  EXPECT_EQ(dc.AddConnection(nullptr), 0);
  EXPECT_EQ(dc.IsSessionActive(u"nope"), 0);
  EXPECT_EQ(dc.StartSession(u"cmNET", plat::Now(), 0), 1);
  EXPECT_EQ(dc.IsSessionActive(u"CMNET"), 1);

  char16_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'x');
  // The return is the length needed including the terminator (five letters plus one); a buffer
  // that is too small is left untouched.
  EXPECT_EQ(dc.GetConnectionName(0, buffer, 5), 6);  // one too small
  EXPECT_EQ(buffer[0], u'x');
  EXPECT_EQ(dc.GetConnectionName(0, buffer, 6), 6);
  EXPECT_EQ(std::u16string(buffer), u"CMNET");
  // Four characters plus the terminator give 5; an index out of range, either way, returns 0.
  EXPECT_EQ(dc.GetConnectionName(1, buffer, 8), 5);
  EXPECT_EQ(std::u16string(buffer), u"中国移动");
  EXPECT_EQ(dc.GetConnectionName(2, buffer, 8), 0);
  EXPECT_EQ(dc.GetConnectionName(-1, buffer, 8), 0);
  // A name the ANSI code page cannot spell still has a file of its own.
  dc.AddConnection(u"Wi-Fi ☃");
  // The file name keeps the UTF-16 name rather than a code-page conversion.
  EXPECT_TRUE(plat::FileExists(u"\\Program Files\\Bytrove\\WorkDir\\Wi-Fi ☃.hst"));
}

TEST_F(DataCenterTest, DayAndMonthCachesReadTheFileOncePerDayOrPeriod) {
  plat::CreateDirectory(kWork);
  CHistoryFile f = History(u"GPRS");
  f.Create(false);
  HistoryRecord r;
  r.start = Local(2024, 5, 3, 9);
  r.received = 100;
  CommitDirect(u"GPRS", r);
  r.start = Local(2024, 5, 20, 9);
  r.received = 20;
  CommitDirect(u"GPRS", r);

  CDataCenter dc(kDir, 0);
  dc.AddConnection(u"GPRS");
  HistoryRecord day;
  day.start = Local(2024, 5, 3, 18);
  // A rise in the open count shows the call read the history file rather than a cached total.
  auto opens = plat::FileOpenCount();
  ASSERT_EQ(dc.GetDayTotals(u"GPRS", &day), 1);
  EXPECT_GT(plat::FileOpenCount(), opens);
  // The day total is reported from local midnight of the day asked about.
  EXPECT_EQ(day.start, Local(2024, 5, 3));
  EXPECT_EQ(day.received, 100u);

  const struct {
    std::int64_t moment;
    bool readsFile;
    std::uint32_t received;
  } days[] = {
      {Local(2024, 5, 3, 23, 59), false, 100},
      {Local(2024, 5, 4, 0), true, 0},
      {Local(2024, 5, 4, 12), false, 0},  // an empty day is cached too
      {Local(2024, 5, 3, 1), true, 100},
  };
  for (const auto& c : days) {
    day.start = c.moment;
    opens = plat::FileOpenCount();
    ASSERT_EQ(dc.GetDayTotals(u"GPRS", &day), 1);
    EXPECT_EQ(plat::FileOpenCount() > opens, c.readsFile) << c.moment;
    EXPECT_EQ(day.received, c.received) << c.moment;
  }

  // With settlement day 1, May holds both records (100 + 20). With day 10, May 31 falls in the
  // period May 10 to June 9 and sees only the May 20 record; a change of settlement day forces a
  // new read. Day 0 is refused without touching the file.
  const struct {
    std::int64_t moment;
    int settlementDay;
    bool readsFile;
    std::uint32_t received;
  } months[] = {
      {Local(2024, 5, 10), 1, true, 120},
      {Local(2024, 5, 31, 23), 1, false, 120},
      {Local(2024, 5, 31, 23), 10, true, 20},  // another settlement day
      {Local(2024, 6, 9), 10, false, 20},
      {Local(2024, 6, 10), 10, true, 0},
      {Local(2024, 5, 10), 0, false, 0},  // refused
  };
  for (const auto& c : months) {
    HistoryRecord month;
    month.start = c.moment;
    opens = plat::FileOpenCount();
    EXPECT_EQ(dc.GetMonthTotals(u"GPRS", &month, c.settlementDay), c.settlementDay ? 1 : 0);
    EXPECT_EQ(plat::FileOpenCount() > opens, c.readsFile) << c.moment;
    if (c.settlementDay) {
      EXPECT_EQ(month.received, c.received) << c.moment;
    }
  }
}

// A session left in the slot is not resumed as active; SettleResumed commits it rounded, 2048
// bytes billing 3072 and 600 seconds billing 660, then has nothing more to settle.
TEST_F(DataCenterTest, SessionLeftInTheSlotIsCommittedOnceAtStart) {
  plat::CreateDirectory(kWork);
  CHistoryFile f = History(u"GPRS");
  f.Create(false);
  HistoryRecord left;
  left.start = Local(2024, 5, 3, 9);
  left.received = 2048;
  left.online = 600;
  ASSERT_EQ(f.WriteCurrent(left), 1);
  {
    CDataCenter dc(kDir, 0);
    dc.AddConnection(u"GPRS");
    EXPECT_EQ(dc.IsSessionActive(u"GPRS"), 0);
    EXPECT_EQ(dc.SettleResumed(u"GPRS"), 1);  // the connection is found down
    EXPECT_EQ(dc.SettleResumed(u"GPRS"), 0);
    HistoryRecord last;
    dc.GetLastSession(u"GPRS", &last);
    EXPECT_EQ(last.received, 3072u);
    EXPECT_EQ(last.online, 660u);
  }
  // A later data center finds the slot already cleared and adds no second record.
  CDataCenter again(kDir, 0);
  again.AddConnection(u"GPRS");
  const auto all = Committed(u"GPRS");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].start, left.start);
}

// Killed after a closed session was appended but before its slot was
// cleared: the next start neither repeats it nor rounds it again.
TEST_F(DataCenterTest, ClosedSessionStillInTheSlotIsNotCommittedTwice) {
  plat::CreateDirectory(kWork);
  HistoryRecord closed;
  closed.start = Local(2024, 5, 3, 9);
  closed.received = 3072;
  closed.online = 660;
  History(u"GPRS").Create(false);
  CommitDirect(u"GPRS", closed);
  // The slot matches the last committed record, so AddConnection alone clears it without
  // committing it again.
  ASSERT_EQ(History(u"GPRS").WriteCurrent(closed), 1);
  CDataCenter dc(kDir, 0);
  dc.AddConnection(u"GPRS");
  const auto all = Committed(u"GPRS");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], closed);
  HistoryRecord slot;
  History(u"GPRS").ReadCurrent(slot);
  EXPECT_EQ(slot, HistoryRecord());
}

// The program is killed in the middle of a session; the next start commits
// exactly one session holding the figures of the last update, rounded.
TEST_F(DataCenterTest, KilledDuringASessionLosesNothingButTheLastSecond) {
  const std::int64_t start = Local(2024, 5, 3, 9);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child never returns into the test framework: it pauses until killed, or calls _exit if the
  // pipe write fails.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    CDataCenter dc(kDir, 0);
    dc.AddConnection(u"GPRS");
    dc.StartSession(u"GPRS", start, 0x0A000001);
    dc.UpdateSession(u"GPRS", 100, 10);
    dc.UpdateSession(u"GPRS", 2000, 300);
    plat::SetTickOffsetForTest(61000);
    dc.UpdateSession(u"GPRS", 5000, 700);
    const char done = 'k';
    if (write(ready[1], &done, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char got = 0;
  // Waiting for the byte makes sure the kill lands only after the last update reached the slot.
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  close(ready[0]);
  // SIGKILL runs no destructors, so only what the child already wrote to the file survives.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  HistoryRecord slot;
  ASSERT_EQ(History(u"GPRS").ReadCurrent(slot), 1);
  EXPECT_EQ(slot.start, start);
  EXPECT_EQ(slot.received, 5000u);
  EXPECT_EQ(slot.sent, 700u);
  EXPECT_GE(slot.online, 61u);
  EXPECT_TRUE(Committed(u"GPRS").empty());

  // A fresh data center in the parent recovers from the file alone.
  CDataCenter dc(kDir, 0);
  dc.AddConnection(u"GPRS");
  dc.SettleResumed(u"GPRS");  // the link is down at the next start
  const auto all = Committed(u"GPRS");
  ASSERT_EQ(all.size(), 1u);
  // Rounded up by 1024 bytes and 60 seconds: 5000 + 700 = 5700 bytes bill
  // 6144, the difference going to the received bytes; 61 seconds bill 120.
  ASSERT_LT(slot.online, 120u);
  HistoryRecord want;
  want.start = start;
  want.received = 5444;
  want.sent = 700;
  want.online = 120;
  EXPECT_EQ(all[0], want);
  HistoryRecord after;
  History(u"GPRS").ReadCurrent(after);
  EXPECT_EQ(after, HistoryRecord());
}

// One re-entrant lock: its holder may call every operation again, while
// another thread waits for the last Unlock.
TEST_F(DataCenterTest, LockIsReentrantAndHoldsOffOtherThreads) {
  // The reader thread blocks inside HasConnection until both Locks are released; the sleeps give
  // it time to run if it were not blocked.
  CDataCenter dc(kDir, 0);
  dc.Lock();
  dc.Lock();
  EXPECT_EQ(dc.AddConnection(u"GPRS"), 1);
  EXPECT_EQ(dc.GetConnectionCount(), 1);
  std::atomic<int> seen{-1};
  std::thread reader([&] { seen = dc.HasConnection(u"gprs"); });
  plat::Sleep(50);
  EXPECT_EQ(seen, -1);
  dc.Unlock();
  plat::Sleep(20);
  EXPECT_EQ(seen, -1);
  dc.Unlock();
  reader.join();
  EXPECT_EQ(seen, 1);
}

TEST_F(DataCenterTest, WorkDirectoryWithoutFinalSeparatorHoldsTheFiles) {
  {
    // The settings object lives in its own block so it is gone before the data center reads the
    // settings.
    CSettings s(kDir);
    s.SetWorkDir(u"\\My Documents\\Traffic");
  }
  CDataCenter dc(kDir, 0);
  dc.AddConnection(u"GPRS");
  // Neither folder existed beforehand, and the missing final separator still puts the file inside
  // Traffic.
  EXPECT_TRUE(plat::FileExists(u"\\My Documents\\Traffic\\GPRS.hst"));
}


// Every name the Connection Manager reports gets a file of its own in the
// history folder: "/" and "\\" are no separators there.
TEST_F(DataCenterTest, NamesWithSeparatorsGetTheirOwnFileInsideTheFolder) {
  CDataCenter dc(kDir, 0);
  // Rounding is off, so each session commits exactly 100 bytes received.
  dc.SetMonitor(0, 0, 0, 0);
  for (const char16_t* name : {u"Internet/WAP", u"..\\..\\setup", u"Internet"}) {
    ASSERT_EQ(dc.AddConnection(name), 1);
    ASSERT_EQ(dc.StartSession(name, plat::Now(), 0), 1);
    ASSERT_EQ(dc.UpdateSession(name, 100, 1), 1);
    ASSERT_EQ(dc.EndSession(name), 1);
  }
  EXPECT_TRUE(plat::FileExists(u"\\Program Files\\Bytrove\\WorkDir\\Internet%002FWAP.hst"));
  EXPECT_TRUE(plat::FileExists(u"\\Program Files\\Bytrove\\WorkDir\\..%005C..%005Csetup.hst"));
  for (const char16_t* name : {u"Internet/WAP", u"..\\..\\setup", u"Internet"}) {
    ASSERT_EQ(Committed(name).size(), 1u) << plat::WideToUtf8(name);
    HistoryRecord day;
    day.start = plat::Now();
    dc.GetDayTotals(name, &day);
    EXPECT_EQ(day.received, 100u);
  }
  std::size_t histories = 0;
  // Exactly three history files exist, all directly in WorkDir, so no name reached another folder
  // or another connection's file.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root_)) {
    if (e.path().extension() != ".hst") continue;
    ++histories;
    EXPECT_EQ(e.path().parent_path().filename(), "WorkDir") << e.path();
  }
  EXPECT_EQ(histories, 3u);
}

// A history file that stops taking writes (a full disk): the session goes
// on in memory, the listener hears once that writing failed and once that
// it works again, and the closed session reaches the file then.
TEST_F(DataCenterTest, WriteFailuresKeepTheSessionAndAreReportedOncePerStreak) {
  CDataCenter dc(kDir, 0);
  dc.SetMonitor(0, 0, 0, 0);
  std::vector<std::pair<HistoryNotice, std::u16string>> heard;
  dc.SetHistoryNotices([&](HistoryNotice n, const std::u16string& path) { heard.emplace_back(n, path); });
  dc.AddConnection(u"GPRS");
  dc.StartSession(u"GPRS", plat::Now(), 0);
  dc.UpdateSession(u"GPRS", 100, 10);

  std::string host;
  // Maps the device path to its host path under root_, so the real file can be swapped.
  ASSERT_TRUE(plat::DeviceToHostPath(History(u"GPRS").Path(), host));
  std::filesystem::rename(host, host + ".saved");
  // Writes to /dev/full fail with ENOSPC on Linux, which stands in for a full disk.
  std::filesystem::create_symlink("/dev/full", host);
  dc.UpdateSession(u"GPRS", 200, 20);
  dc.UpdateSession(u"GPRS", 300, 30);
  dc.EndSession(u"GPRS");
  // The retry still fails, yet only one failure notice is heard for the whole streak.
  dc.RetryWrites();
  HistoryRecord day, last;
  day.start = plat::Now();
  dc.GetDayTotals(u"GPRS", &day);
  EXPECT_EQ(day.received, 300u);  // the figures keep the session meanwhile
  dc.GetLastSession(u"GPRS", &last);
  EXPECT_EQ(last.sent, 30u);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, HistoryNotice::kWriteFailed);
  EXPECT_EQ(heard[0].second, History(u"GPRS").Path());

  std::filesystem::remove(host);
  std::filesystem::rename(host + ".saved", host);
  // With the file back, the retry reports recovery once and commits the closed session.
  dc.RetryWrites();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].first, HistoryNotice::kWriteRecovered);
  const auto all = Committed(u"GPRS");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].received, 300u);
  EXPECT_EQ(all[0].sent, 30u);
  dc.GetLastSession(u"GPRS", &last);
  EXPECT_EQ(last.received, 300u);
}

// A slot an earlier run left with a start no clock could mean is kept
// aside and reported once; nothing of it counts.
TEST_F(DataCenterTest, ASlotWithAnImpossibleStartIsSetAsideAndReported) {
  plat::CreateDirectory(kWork);
  CHistoryFile f = History(u"GPRS");
  f.Create(false);
  HistoryRecord left;
  // A 1980 start counts as impossible: the slot is settled, reported as set aside exactly once,
  // and nothing is committed.
  left.start = Local(1980, 1, 1, 9);
  left.received = 2048;
  ASSERT_EQ(f.WriteCurrent(left), 1);
  CDataCenter dc(kDir, 0);
  int setAside = 0;
  dc.SetHistoryNotices([&](HistoryNotice n, const std::u16string&) { setAside += n == HistoryNotice::kSetAside; });
  dc.AddConnection(u"GPRS");
  EXPECT_EQ(dc.SettleResumed(u"GPRS"), 1);
  EXPECT_EQ(setAside, 1);
  EXPECT_TRUE(Committed(u"GPRS").empty());
  EXPECT_EQ(plat::FileLength(f.AsidePath()), 32);
}

}  // namespace
