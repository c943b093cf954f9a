#include "history/CHistoryFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "history/BillingPeriod.h"
#include "history/HistoryFileName.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"

namespace {

std::int64_t Local(int y, int mo, int d, int h = 0, int mi = 0) {
  plat::SystemTime st;
  st.year = y;
  st.month = mo;
  st.day = d;
  st.hour = h;
  st.minute = mi;
  return plat::LocalToTime(st);
}

// A start the commit takes for a real session (2024-05-01 UTC).
constexpr std::int64_t kT = 1714521600;

HistoryRecord Rec(std::int64_t start, std::uint32_t received, std::uint32_t sent = 0,
                  std::uint32_t online = 0) {
  HistoryRecord r;
  r.start = start;
  r.received = received;
  r.sent = sent;
  r.online = online;
  return r;
}

class HistoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "CST-8", 1);
    tzset();
    char pattern[] = "/tmp/bytrove_hist_XXXXXX";
    root_ = mkdtemp(pattern);
    plat::SetDeviceRootForTest(root_);
    ASSERT_TRUE(plat::CreateDirectory(u"\\WorkDir"));
    file_.SetPath(kPath);
  }
  void TearDown() override {
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }

  // Writes the file byte for byte: the slot, the committed records and any
  // trailing bytes of a torn append.
  void WriteFile(const HistoryRecord& slot, const std::vector<HistoryRecord>& committed,
                 std::size_t tornBytes = 0) {
    auto f = plat::File::Open(kPath, "wb");
    ASSERT_TRUE(f);
    unsigned char bytes[kHistoryRecordSize];
    EncodeHistoryRecord(slot, bytes);
    f->Write(bytes, sizeof bytes);
    for (const auto& r : committed) {
      EncodeHistoryRecord(r, bytes);
      f->Write(bytes, sizeof bytes);
    }
    const std::vector<unsigned char> torn(tornBytes, 0xAB);
    if (tornBytes) f->Write(torn.data(), torn.size());
  }

  std::vector<HistoryRecord> ReadAll() {
    std::vector<HistoryRecord> out;
    HistoryRecord page[3];
    for (std::int64_t off = file_.ReadRecords(page, 3, 0, -1); off != -1;
         off = file_.ReadRecords(page, 3, 0, off)) {
      for (const auto& r : page)
        if (r.start) out.push_back(r);
    }
    return out;
  }

  static constexpr char16_t kPath[] = u"\\WorkDir\\GPRS连接.hst";
  std::string root_;
  CHistoryFile file_;
};

// The layout on disk, written out by hand: little-endian fields at fixed
// offsets (start 8 bytes, then received, sent, flow adjustment, online,
// time adjustment, reserved, 4 bytes each).
TEST(HistoryRecordLayout, HandWrittenBytesDecodeAndEncodeBack) {
  const unsigned char bytes[kHistoryRecordSize] = {
      0x80, 0x00, 0x31, 0x66, 0x00, 0x00, 0x00, 0x00,  // start 0x66310080 (2024-04-30 14:30:24 UTC)
      0x04, 0x03, 0x02, 0x01,                          // received 0x01020304
      0xFF, 0x00, 0x00, 0x00,                          // sent 255
      0x00, 0x04, 0x00, 0x00,                          // flow adjustment 1024
      0x10, 0x0E, 0x00, 0x00,                          // online 3600
      0x3C, 0x00, 0x00, 0x00,                          // time adjustment 60
      0xEF, 0xBE, 0xAD, 0xDE,                          // reserved 0xDEADBEEF
  };
  const HistoryRecord r = DecodeHistoryRecord(bytes);
  EXPECT_EQ(r.start, 0x66310080);
  EXPECT_EQ(r.received, 0x01020304u);
  EXPECT_EQ(r.sent, 255u);
  EXPECT_EQ(r.flowAdjust, 1024u);
  EXPECT_EQ(r.online, 3600u);
  EXPECT_EQ(r.timeAdjust, 60u);
  EXPECT_EQ(r.reserved, 0xDEADBEEFu);
  unsigned char again[kHistoryRecordSize] = {};
  EncodeHistoryRecord(r, again);
  EXPECT_EQ(std::vector<unsigned char>(again, again + sizeof again),
            std::vector<unsigned char>(bytes, bytes + sizeof bytes));
}

TEST_F(HistoryFileTest, NewFileIsEmptyAndHasZeroTotals) {
  ASSERT_EQ(file_.Create(true), 1);
  EXPECT_EQ(plat::FileLength(kPath), 0);
  HistoryRecord day = Rec(Local(2024, 5, 1, 12), 0);
  EXPECT_EQ(file_.GetDayTotal(day), 1);
  EXPECT_EQ(day, HistoryRecord());

  // An empty slot commits nothing but leaves the slot behind.
  EXPECT_EQ(file_.CommitCurrent(), 1);
  EXPECT_EQ(plat::FileLength(kPath), 32);
  HistoryRecord last = Rec(5, 5);
  EXPECT_EQ(file_.ReadLast(last), 0);
  EXPECT_EQ(last, HistoryRecord());
}

TEST_F(HistoryFileTest, CreateKeepsOrTruncates) {
  WriteFile(Rec(7, 1), {Rec(10, 2)});
  EXPECT_EQ(file_.Create(true), 1);
  EXPECT_EQ(plat::FileLength(kPath), 64);
  EXPECT_EQ(file_.Create(false), 1);
  EXPECT_EQ(plat::FileLength(kPath), 0);

  CHistoryFile nowhere;
  nowhere.SetPath(u"\\NoSuchDir\\x.hst");
  EXPECT_EQ(nowhere.Create(true), 0);
  EXPECT_EQ(nowhere.Exists(), 0);
  HistoryRecord r;
  EXPECT_EQ(nowhere.WriteCurrent(Rec(1, 1)), 0);
  EXPECT_EQ(nowhere.CommitCurrent(), 0);
  EXPECT_EQ(nowhere.ReadRecords(&r, 1, 0, -1), -1);
}

TEST_F(HistoryFileTest, SlotKeepsStartWhenWrittenWithZeroStartAndSurvivesReopening) {
  ASSERT_EQ(file_.Create(false), 1);
  const std::int64_t start = Local(2024, 5, 1, 9);
  ASSERT_EQ(file_.WriteCurrent(Rec(start, 100, 50, 10)), 1);
  ASSERT_EQ(file_.WriteCurrent(Rec(0, 300, 70, 20)), 1);

  CHistoryFile again;
  again.SetPath(kPath);
  HistoryRecord slot;
  ASSERT_EQ(again.ReadCurrent(slot), 1);
  EXPECT_EQ(slot, Rec(start, 300, 70, 20));

  // The slot is no committed record: totals and paging do not see it.
  HistoryRecord day = Rec(start, 0);
  ASSERT_EQ(again.GetDayTotal(day), 1);
  EXPECT_EQ(day.received, 0u);
  EXPECT_EQ(again.ReadLast(slot), 0);
}

TEST_F(HistoryFileTest, CommitMovesSlotToEndWithAdjustmentsCleared) {
  WriteFile(HistoryRecord(), {Rec(kT + 100, 1)});
  HistoryRecord running = Rec(kT + 200, 10, 20, 30);
  running.flowAdjust = 5;
  running.timeAdjust = 6;
  ASSERT_EQ(file_.WriteCurrent(running), 1);
  ASSERT_EQ(file_.CommitCurrent(), 1);

  HistoryRecord slot, last;
  file_.ReadCurrent(slot);
  EXPECT_EQ(slot, HistoryRecord());
  ASSERT_EQ(file_.ReadLast(last), 1);
  EXPECT_EQ(last, Rec(kT + 200, 10, 20, 30));
  EXPECT_EQ(plat::FileLength(kPath), 96);
}

// A crash after the append but before the slot was cleared leaves the same
// record in both places, the slot still with its adjustments and the copy
// at the end without them; it must be committed once.
TEST_F(HistoryFileTest, CommitDoesNotRepeatAnAlreadyAppendedSlot) {
  HistoryRecord slot = Rec(kT + 200, 10, 20, 30);
  slot.flowAdjust = 5;
  slot.timeAdjust = 6;
  WriteFile(slot, {Rec(kT + 100, 1), Rec(kT + 200, 10, 20, 30)});
  ASSERT_EQ(file_.CommitCurrent(), 1);
  EXPECT_EQ(plat::FileLength(kPath), 96);
  EXPECT_EQ(ReadAll(), (std::vector<HistoryRecord>{Rec(kT + 100, 1), Rec(kT + 200, 10, 20, 30)}));
  HistoryRecord cleared;
  file_.ReadCurrent(cleared);
  EXPECT_EQ(cleared, HistoryRecord());
}

// An append that the file system refuses (here a file-size limit 5 bytes
// past the end, so that part of the record gets written) keeps the running
// session in the slot and leaves the file as long as it was.
TEST_F(HistoryFileTest, FailedAppendKeepsTheSlotAndTheFileLength) {
  HistoryRecord running = Rec(200, 10, 20, 30);
  running.flowAdjust = 5;
  WriteFile(running, {Rec(100, 1)});
  ASSERT_EQ(plat::FileLength(kPath), 64);

  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved = {};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  limited.rlim_cur = 64 + 5;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int committed = file_.CommitCurrent();
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_EQ(committed, 0);
  EXPECT_EQ(plat::FileLength(kPath), 64);
  HistoryRecord slot;
  file_.ReadCurrent(slot);
  EXPECT_EQ(slot, running);
  EXPECT_EQ(ReadAll(), (std::vector<HistoryRecord>{Rec(100, 1)}));

  // Once the file system takes it, the next commit appends it once.
  ASSERT_EQ(file_.CommitCurrent(), 1);
  EXPECT_EQ(ReadAll(), (std::vector<HistoryRecord>{Rec(100, 1), Rec(200, 10, 20, 30)}));
}

// A file torn by a crash in the middle of an append (32k + 5 bytes) is cut
// back to its last whole record, the slot is committed, and later sessions
// keep committing.
TEST_F(HistoryFileTest, TornFileIsRepairedOnCommit) {
  WriteFile(Rec(kT + 300, 3), {Rec(kT + 100, 1), Rec(kT + 200, 2)}, 5);
  ASSERT_EQ(plat::FileLength(kPath), 32 * 3 + 5);
  ASSERT_EQ(file_.CommitCurrent(), 1);
  EXPECT_EQ(plat::FileLength(kPath), 32 * 4);

  ASSERT_EQ(file_.WriteCurrent(Rec(kT + 400, 4)), 1);
  ASSERT_EQ(file_.CommitCurrent(), 1);
  const auto all = ReadAll();
  ASSERT_EQ(all.size(), 4u);
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], Rec(kT + 100 * (i + 1), i + 1));
}

TEST_F(HistoryFileTest, FindFirstAtOrAfter) {
  WriteFile(HistoryRecord(), {Rec(Local(2024, 5, 1, 10), 1), Rec(Local(2024, 5, 1, 12), 2),
                              Rec(Local(2024, 5, 1, 14), 3)});
  const struct {
    int hour;
    std::int64_t offset;
  } cases[] = {{9, 32}, {10, 32}, {11, 64}, {12, 64}, {13, 96}, {14, 96}, {15, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(file_.FindFirstAtOrAfter(Local(2024, 5, 1, c.hour)), c.offset) << c.hour;

  CHistoryFile slotOnly;
  slotOnly.SetPath(u"\\WorkDir\\slot.hst");
  ASSERT_EQ(slotOnly.Create(false), 1);
  ASSERT_EQ(slotOnly.WriteCurrent(Rec(5, 5)), 1);
  EXPECT_EQ(slotOnly.FindFirstAtOrAfter(0), -1);
}

// On a long file the search agrees with a linear scan and stays logarithmic:
// each probe is one open of 8 bytes, never a read of the whole file.
TEST_F(HistoryFileTest, SearchMatchesLinearScanWithFewOpens) {
  std::vector<HistoryRecord> records;
  for (int i = 0; i < 1000; ++i) records.push_back(Rec(1000 + 10 * i + (i % 3), i));
  WriteFile(HistoryRecord(), records, 7);
  for (std::int64_t t = 900; t < 11100; t += 37) {
    std::int64_t expected = -1;
    for (std::size_t i = 0; i < records.size(); ++i)
      if (records[i].start >= t) {
        expected = 32 * static_cast<std::int64_t>(i + 1);
        break;
      }
    const auto opens = plat::FileOpenCount();
    EXPECT_EQ(file_.FindFirstAtOrAfter(t), expected) << t;
    EXPECT_LE(plat::FileOpenCount() - opens, 12u);
  }
}

TEST_F(HistoryFileTest, ReadRecordsPagesTwoAtATime) {
  std::vector<HistoryRecord> five;
  for (int i = 1; i <= 5; ++i) five.push_back(Rec(100 * i, i));
  WriteFile(HistoryRecord(), five);
  ASSERT_EQ(plat::FileLength(kPath), 192);
  HistoryRecord page[2];
  EXPECT_EQ(file_.ReadRecords(page, 2, 50, -1), 96);
  EXPECT_EQ(page[1], Rec(200, 2));
  EXPECT_EQ(file_.ReadRecords(page, 2, 50, 96), 160);
  EXPECT_EQ(file_.ReadRecords(page, 2, 50, 160), 192);
  EXPECT_EQ(page[0], Rec(500, 5));
  EXPECT_EQ(page[1], HistoryRecord());
  EXPECT_EQ(file_.ReadRecords(page, 2, 50, 192), -1);
  // Nonsense arguments end the paging instead of reading the slot or stray bytes.
  EXPECT_EQ(file_.ReadRecords(page, 2, 50, 0), -1);
  EXPECT_EQ(file_.ReadRecords(page, 2, 50, 40), -1);
  EXPECT_EQ(file_.ReadRecords(page, 0, 50, -1), -1);
  EXPECT_EQ(file_.ReadRecords(page, CHistoryFile::kMaxReadRecords, 50, -1), -1);
}

// Paging "until -1" over a torn tail must end once the whole records are read.
TEST_F(HistoryFileTest, ReadRecordsEndsBeforeTornTail) {
  WriteFile(HistoryRecord(), {Rec(100, 1), Rec(200, 2), Rec(300, 3)}, 5);
  HistoryRecord page[2];
  EXPECT_EQ(file_.ReadRecords(page, 2, 0, -1), 96);
  EXPECT_EQ(file_.ReadRecords(page, 2, 0, 96), 128);
  EXPECT_EQ(page[0], Rec(300, 3));
  EXPECT_EQ(file_.ReadRecords(page, 2, 0, 128), -1);
  HistoryRecord last;
  ASSERT_EQ(file_.ReadLast(last), 1);
  EXPECT_EQ(last, Rec(300, 3));
}

TEST_F(HistoryFileTest, DayTotalCountsSessionsByStartDay) {
  WriteFile(HistoryRecord(),
            {Rec(Local(2024, 5, 1, 8), 1, 1, 1), Rec(Local(2024, 5, 1, 23, 50), 10, 20, 2400),
             Rec(Local(2024, 5, 2, 0, 30), 100, 200, 60), Rec(Local(2024, 5, 3, 1), 1000, 0, 0)});
  HistoryRecord day = Rec(Local(2024, 5, 1, 15), 77);
  ASSERT_EQ(file_.GetDayTotal(day), 1);
  EXPECT_EQ(day.start, Local(2024, 5, 1));
  EXPECT_EQ(day.received, 11u);
  EXPECT_EQ(day.sent, 21u);
  EXPECT_EQ(day.online, 2401u);

  day = Rec(Local(2024, 5, 2, 23, 59), 0);
  ASSERT_EQ(file_.GetDayTotal(day), 1);
  EXPECT_EQ(day.start, Local(2024, 5, 2));
  EXPECT_EQ(day.received, 100u);

  day = Rec(Local(2024, 4, 30, 12), 0);
  ASSERT_EQ(file_.GetDayTotal(day), 1);
  EXPECT_EQ(day.received, 0u);

  day = HistoryRecord();
  EXPECT_EQ(file_.GetDayTotal(day), 0);
}

// Totals are 64-bit: a day of 4 GiB and more reads in full.
TEST_F(HistoryFileTest, TotalsDoNotWrapAt32Bits) {
  HistoryRecord a = Rec(Local(2024, 5, 1, 1), 0xFFFFFFF0u);
  a.flowAdjust = 3;
  WriteFile(HistoryRecord(), {a, Rec(Local(2024, 5, 1, 2), 0x20, 0xFFFFFFFFu)});
  HistoryRecord day = Rec(Local(2024, 5, 1, 3), 0);
  ASSERT_EQ(file_.GetDayTotal(day), 1);
  EXPECT_EQ(day.received, 0x100000010u);
  EXPECT_EQ(day.sent, 0xFFFFFFFFu);
  EXPECT_EQ(day.flowAdjust, 3u);
  EXPECT_EQ(day.reserved, 0u);
}

TEST_F(HistoryFileTest, PeriodTotalUsesSettlementDay) {
  WriteFile(HistoryRecord(), {Rec(Local(2024, 1, 30, 23), 1), Rec(Local(2024, 1, 31), 2),
                              Rec(Local(2024, 2, 28, 23), 4), Rec(Local(2024, 2, 29), 8)});
  HistoryRecord period = Rec(Local(2024, 2, 10), 0);
  ASSERT_EQ(file_.GetPeriodTotal(period, 31), 1);
  EXPECT_EQ(period.start, Local(2024, 1, 31));
  EXPECT_EQ(period.received, 6u);
  period = Rec(Local(2024, 2, 10), 0);
  EXPECT_EQ(file_.GetPeriodTotal(period, 0), 0);
  EXPECT_EQ(file_.GetPeriodTotal(period, 32), 0);
}

TEST(BillingPeriod, MonthsShorterThanTheSettlementDayEndOnTheirLastDay) {
  setenv("TZ", "CST-8", 1);
  tzset();
  const struct {
    std::int64_t t;
    int day;
    std::int64_t start, end;
  } cases[] = {
      {Local(2024, 2, 15), 31, Local(2024, 1, 31), Local(2024, 2, 29)},
      {Local(2024, 2, 29), 31, Local(2024, 2, 29), Local(2024, 3, 31)},
      {Local(2024, 3, 5), 31, Local(2024, 2, 29), Local(2024, 3, 31)},
      {Local(2023, 2, 28, 23, 59), 30, Local(2023, 2, 28), Local(2023, 3, 30)},
      {Local(2024, 5, 1), 1, Local(2024, 5, 1), Local(2024, 6, 1)},
      {Local(2024, 12, 31, 23), 15, Local(2024, 12, 15), Local(2025, 1, 15)},
      {Local(2024, 1, 2), 15, Local(2023, 12, 15), Local(2024, 1, 15)},
  };
  for (const auto& c : cases) {
    std::int64_t start = 0, end = 0;
    ASSERT_TRUE(BillingPeriodOf(c.t, c.day, start, end)) << c.t;
    EXPECT_EQ(start, c.start) << c.t;
    EXPECT_EQ(end, c.end) << c.t;
  }
  std::int64_t s, e;
  EXPECT_FALSE(BillingPeriodOf(Local(2024, 1, 2), 0, s, e));
}

}  // namespace


// Two sessions that start in the same second count both: the search lands
// on the first of equal starts, whatever the file's length.
TEST_F(HistoryFileTest, EqualStartsAtMidnightAllCount) {
  const std::int64_t midnight = Local(2024, 5, 2);
  WriteFile(HistoryRecord(), {Rec(Local(2024, 5, 1, 23), 1), Rec(midnight, 10), Rec(midnight, 20),
                              Rec(Local(2024, 5, 2, 1), 40)});
  EXPECT_EQ(file_.FindFirstAtOrAfter(midnight), 64);
  HistoryRecord day = Rec(Local(2024, 5, 2, 12), 0);
  ASSERT_EQ(file_.GetDayTotal(day), 1);
  EXPECT_EQ(day.received, 70u);

  std::vector<HistoryRecord> records;
  for (int i = 0; i < 600; ++i) records.push_back(Rec(kT + 10 * (i / (1 + i % 4)), i));
  std::sort(records.begin(), records.end(), [](auto& a, auto& b) { return a.start < b.start; });
  WriteFile(HistoryRecord(), records);
  for (std::int64_t t = kT - 5; t < kT + 6000; t += 10) {
    std::int64_t expected = -1;
    for (std::size_t i = 0; i < records.size(); ++i)
      if (records[i].start >= t) {
        expected = 32 * static_cast<std::int64_t>(i + 1);
        break;
      }
    EXPECT_EQ(file_.FindFirstAtOrAfter(t), expected) << t - kT;
  }
}

// A record committed while the clock ran a day ahead, then today's
// sessions: no day hides a session, and the file stays in commit order.
TEST_F(HistoryFileTest, AClockThatMovedHidesNoSession) {
  const std::int64_t today = Local(2024, 5, 2, 12);
  WriteFile(HistoryRecord(), {Rec(Local(2024, 5, 1, 10), 1), Rec(Local(2024, 5, 2, 8), 2)});
  HistoryRecord day = Rec(today, 0);
  ASSERT_EQ(file_.GetDayTotal(day), 1);  // checked in order once
  EXPECT_EQ(day.received, 2u);

  // Committed through the slot, as the program does, after the check.
  for (const auto& r : {Rec(Local(2024, 5, 3, 9), 100), Rec(Local(2024, 5, 2, 9), 1000), Rec(Local(2024, 5, 2, 10), 10000)}) {
    ASSERT_EQ(file_.WriteCurrent(r), 1);
    ASSERT_EQ(file_.CommitCurrent(), 1);
  }
  const struct {
    std::int64_t moment;
    std::uint64_t received;
  } cases[] = {{Local(2024, 5, 1, 1), 1}, {today, 11002}, {Local(2024, 5, 3, 23), 100}, {Local(2024, 5, 4), 0}};
  for (const auto& c : cases) {
    day = Rec(c.moment, 0);
    ASSERT_EQ(file_.GetDayTotal(day), 1);
    EXPECT_EQ(day.received, c.received) << c.moment;
    CHistoryFile fresh;  // a reader that never saw the file in order
    fresh.SetPath(kPath);
    day = Rec(c.moment, 0);
    ASSERT_EQ(fresh.GetDayTotal(day), 1);
    EXPECT_EQ(day.received, c.received) << c.moment;
  }
  HistoryRecord period = Rec(today, 0);
  ASSERT_EQ(file_.GetPeriodTotal(period, 1), 1);
  EXPECT_EQ(period.received, 11103u);
  std::vector<HistoryRecord> sessions;
  ASSERT_TRUE(file_.ReadSessions(Local(2024, 5, 2), Local(2024, 5, 3) - 1, sessions));
  ASSERT_EQ(sessions.size(), 3u);  // commit order
  EXPECT_EQ(sessions[0].received, 2u);
  EXPECT_EQ(sessions[2].received, 10000u);
  const auto all = ReadAll();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[2].received, 100u);
}

// Readers of one file take over what another learned of its order, so a
// report opened again reads no year twice. A file written anew, or another
// file at the same device path under another root, is checked afresh even
// when its first or last record looks the same: trusting the old order
// there would hide a session out of order.
TEST_F(HistoryFileTest, WhatAReaderLearnedOfTheOrderHoldsOnlyForTheSameFile) {
  const auto at = [](int day, int hour) { return Local(2024, 5, day, hour); };
  const struct {
    const char* what;
    bool otherRoot;
    std::vector<HistoryRecord> seen, now;
    int day;
    std::uint32_t received;
  } cases[] = {
      {"written anew, another first record", false,
       {Rec(at(1, 10), 1), Rec(at(2, 8), 2), Rec(at(3, 9), 4)},
       {Rec(at(2, 9), 8), Rec(at(1, 10), 16), Rec(at(3, 9), 4)}, 1, 16},
      {"another root, same first and last records", true,
       {Rec(at(1, 10), 1), Rec(at(2, 8), 2), Rec(at(2, 12), 2), Rec(at(3, 9), 4)},
       {Rec(at(1, 10), 1), Rec(at(3, 10), 32), Rec(at(2, 9), 8), Rec(at(3, 9), 4)}, 2, 8},
  };
  for (const auto& c : cases) {
    WriteFile(HistoryRecord(), c.seen);
    CHistoryFile first;
    first.SetPath(kPath);
    ASSERT_TRUE(first.InStartOrder()) << c.what;
    std::string otherRoot;
    if (c.otherRoot) {
      char pattern[] = "/tmp/bytrove_hist_XXXXXX";
      otherRoot = mkdtemp(pattern);
      plat::SetDeviceRootForTest(otherRoot);
      ASSERT_TRUE(plat::CreateDirectory(u"\\WorkDir"));
    }
    WriteFile(HistoryRecord(), c.now);
    CHistoryFile later;
    later.SetPath(kPath);
    HistoryRecord day = Rec(at(c.day, 12), 0);
    ASSERT_EQ(later.GetDayTotal(day), 1) << c.what;
    EXPECT_EQ(day.received, c.received) << c.what;
    EXPECT_FALSE(later.InStartOrder()) << c.what;
    if (c.otherRoot) {
      plat::SetDeviceRootForTest(root_);
      std::filesystem::remove_all(otherRoot);
    }
  }
}

// A start no clock could have meant (before 2000, or more than a day ahead
// of the commit) is no session; such a record is kept aside, never counted.
TEST_F(HistoryFileTest, ImpossibleStartsAreKeptAside) {
  const std::int64_t now = Local(2024, 5, 2, 12);
  const struct {
    std::int64_t start;
    bool possible;
  } cases[] = {{5, false}, {-1, false}, {Local(1999, 12, 31, 23), false}, {now + 86400 + 60, false},
               {now + 3600, true}, {now + 86400, true}, {Local(2000, 1, 1, 9), true}};
  for (const auto& c : cases) EXPECT_EQ(CHistoryFile::IsPossibleStart(c.start, now), c.possible) << c.start;

  ASSERT_EQ(file_.Create(false), 1);
  ASSERT_EQ(file_.SetAside(Rec(5, 7)), 1);
  ASSERT_EQ(file_.SetAside(Rec(now + 2 * 86400, 8)), 1);
  EXPECT_EQ(plat::FileLength(file_.AsidePath()), 64);
  EXPECT_EQ(plat::FileLength(kPath), 0);
  HistoryRecord day = Rec(now, 0);
  ASSERT_EQ(file_.GetDayTotal(day), 1);
  EXPECT_EQ(day.received, 0u);
}

// A session past 4 GiB is a first record and continuation records: every
// reader counts them as one session of the day it started.
TEST_F(HistoryFileTest, ContinuationRecordsCountWithTheirSession) {
  HistoryRecord head = Rec(Local(2024, 5, 1, 23, 59), 0xFFFFFFFFu, 5, 60);
  HistoryRecord more = Rec(Local(2024, 5, 2, 0, 1), 0x10, 1, 30);
  more.reserved = kHistoryContinued;
  WriteFile(HistoryRecord(), {Rec(Local(2024, 5, 1, 8), 1), head, more, Rec(Local(2024, 5, 2, 9), 2)});
  HistoryRecord day = Rec(Local(2024, 5, 1, 12), 0);
  ASSERT_EQ(file_.GetDayTotal(day), 1);
  EXPECT_EQ(day.received, 1 + 0xFFFFFFFFull + 0x10);
  EXPECT_EQ(day.online, 90u);
  day = Rec(Local(2024, 5, 2, 12), 0);
  ASSERT_EQ(file_.GetDayTotal(day), 1);
  EXPECT_EQ(day.received, 2u);

  std::vector<HistoryRecord> sessions;
  ASSERT_TRUE(file_.ReadSessions(Local(2024, 5, 1, 12), Local(2024, 5, 3), sessions));
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].start, head.start);
  EXPECT_EQ(sessions[0].received, 0xFFFFFFFFull + 0x10);
  EXPECT_EQ(sessions[0].sent, 6u);
  EXPECT_EQ(sessions[0].reserved, 0u);

  ASSERT_TRUE(file_.WriteCurrent(Rec(Local(2024, 5, 2, 10), 3)));
  ASSERT_EQ(file_.CommitCurrent(), 1);
  HistoryRecord last;
  ASSERT_EQ(file_.ReadLastSession(last), 1);
  EXPECT_EQ(last.received, 3u);
  WriteFile(HistoryRecord(), {head, more});
  ASSERT_EQ(file_.ReadLastSession(last), 1);
  EXPECT_EQ(last.start, head.start);
  EXPECT_EQ(last.received, 0xFFFFFFFFull + 0x10);
}

// Every connection name gets a file name of its own inside the history
// folder; names that always worked keep theirs.
TEST(HistoryFileName, UnsafeCharactersAreEscapedAndOthersKept) {
  const struct {
    std::u16string name, file;
  } cases[] = {
      {u"CMNET", u"CMNET.hst"},
      {u"GPRS连接", u"GPRS连接.hst"},
      {u"My_Net 100% ..", u"My_Net 100% ...hst"},
      {u"Internet/WAP", u"Internet%002FWAP.hst"},
      {u"..\\..\\x", u"..%005C..%005Cx.hst"},
      {u"a\tb\x7F", u"a%0009b%007F.hst"},
      {u"x%002F", u"x%0025002F.hst"},  // an escape-like text is escaped itself: no two names meet
      {std::u16string(u"q\xD800"), u"q%D800.hst"},
      {std::u16string(u"\xD83D\xDE00"), std::u16string(u"\xD83D\xDE00.hst")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HistoryFileName(c.name), c.file);
    std::u16string back;
    ASSERT_TRUE(ConnectionOfHistoryFile(c.file, back));
    EXPECT_EQ(back, c.name);  // the folder's file names give the names back
  }
  std::u16string none;
  EXPECT_FALSE(ConnectionOfHistoryFile(u"CMNET.hst.aside", none));

  const std::u16string longA(200, u'连'), longB = longA + u"B";
  const std::u16string a = HistoryFileName(longA), b = HistoryFileName(longB);
  EXPECT_NE(a, b);
  EXPECT_LE(plat::WideToUtf8(a).size(), 255u);
  EXPECT_LE(plat::WideToUtf8(b).size(), 255u);
}
