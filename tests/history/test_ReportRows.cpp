// Report rows: the ranges of the periods, the title, the column texts, the
// per-day and per-month sums and the total line.
#include "history/CReportRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/base/Text.h"
#include "platform/base/Time.h"

namespace {

std::int64_t Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  plat::SystemTime st;
  st.year = y;
  st.month = mo;
  st.day = d;
  st.hour = h;
  st.minute = mi;
  st.second = s;
  return plat::LocalToTime(st);
}

// Sets just the fields a report reads; the argument order is start, received, sent and online
// seconds, and the MakeReportRow calls below take the received sum before the sent sum in the same
// way.
HistoryRecord Rec(std::int64_t start, std::uint32_t received, std::uint32_t sent, std::uint32_t online) {
  HistoryRecord r;
  r.start = start;
  r.received = received;
  r.sent = sent;
  r.online = online;
  return r;
}

std::string U8(const std::u16string& s) { return plat::WideToUtf8(s); }

class ReportRowsTest : public ::testing::Test {
 protected:
  // SetUp and TearDown both restore CST-8, so a test that switches to Europe/Berlin leaves no
  // other zone behind for the next test.
  void SetUp() override { UseZone("CST-8"); }
  void TearDown() override { UseZone("CST-8"); }
  static void UseZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
};

TEST_F(ReportRowsTest, PeriodsCoverTodayAndTheBillingMonthWithBothEndsIncluded) {
  struct Case {
    int period;
    std::int64_t now;
    int day;
    std::int64_t start, end;
  } cases[] = {
      {kReportToday, Local(2024, 5, 20, 13, 5), 1, Local(2024, 5, 20), Local(2024, 5, 21)},
      {kReportThisMonth, Local(2024, 5, 20, 13, 5), 15, Local(2024, 5, 15), Local(2024, 6, 15)},
      {kReportThisMonth, Local(2024, 5, 10), 15, Local(2024, 4, 15), Local(2024, 5, 15)},
      // A settlement day past the month's end stands for its last day.
      {kReportThisMonth, Local(2024, 3, 5), 31, Local(2024, 2, 29), Local(2024, 3, 31)},
      // A plan without a usable day counts from the 1st.
      {kReportThisMonth, Local(2024, 5, 20), 0, Local(2024, 5, 1), Local(2024, 6, 1)},
      {kReportThisMonth, Local(2024, 5, 20), 40, Local(2024, 5, 1), Local(2024, 6, 1)},
  };
  // With settlement day 15, now on 20 May is past the 15th, so the period is 15 May to 15 June; on
  // 10 May it is not yet, so 15 April to 15 May; day 31 in 2024 meets a 29-day February, giving 29
  // February to 31 March.
  for (const Case& c : cases) {
    std::int64_t start = 0, end = 0;
    ASSERT_TRUE(ReportRange(c.period, c.now, c.day, start, end)) << c.period << " " << c.day;
    EXPECT_EQ(start, c.start) << c.period << " " << c.day;
    EXPECT_EQ(end, c.end) << c.period << " " << c.day;
  }
  std::int64_t start = 0, end = 0;
  // A custom period has no range of its own, so ReportRange returns false for it.
  EXPECT_FALSE(ReportRange(kReportCustom, Local(2024, 5, 20), 1, start, end));
}

TEST_F(ReportRowsTest, TodayOnTheDayTheClocksGoForwardHas23Hours) {
  UseZone("Europe/Berlin");
  std::int64_t start = 0, end = 0;
  // In Berlin on 31 March 2024 the clocks jump from 02:00 to 03:00, so the range must end at the
  // next local midnight, 23 hours after the start, not 24.
  ASSERT_TRUE(ReportRange(kReportToday, Local(2024, 3, 31, 12), 1, start, end));
  EXPECT_EQ(start, Local(2024, 3, 31));
  EXPECT_EQ(end - start, 23 * 3600);
}

TEST_F(ReportRowsTest, TitleJoinsModeSubjectAndPeriod) {
  struct Case {
    int mode, period;
    const char16_t* title;
  } cases[] = {
      {kReportPerDay, kReportToday, u"日统计: GPRS连接 (当日)"},
      {kReportPerMonth, kReportThisMonth, u"月统计: GPRS连接 (当月)"},
      {kReportPerSession, kReportCustom, u"明细: GPRS连接 (自定义)"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(ReportTitle(c.mode, u"GPRS连接", c.period)), U8(c.title));
  // With an empty subject the separators stay, leaving two spaces between the colon and the
  // parenthesis.
  EXPECT_EQ(U8(ReportTitle(kReportPerSession, u"", kReportThisMonth)), U8(u"明细:  (当月)"));
}

TEST_F(ReportRowsTest, RowTextsPerMode) {
  // One time and one set of sums in each mode: only the first cell differs, date, month and year,
  // or date and time; 1024 + 1024 bytes give the 2KB flow cell and 3661 seconds give 1:01:01.
  const std::int64_t t = Local(2024, 3, 7, 9, 4, 5);
  struct Case {
    int mode;
    ReportRow row;
  } cases[] = {
      {kReportPerDay, {{u"03/07/2024", u"1:01:01", u"2KB", u"1KB", u"1KB", u"cmnet"}}},
      {kReportPerMonth, {{u"03/2024", u"1:01:01", u"2KB", u"1KB", u"1KB", u"cmnet"}}},
      {kReportPerSession, {{u"03/07/2024 09:04:05", u"1:01:01", u"2KB", u"1KB", u"1KB", u"cmnet"}}},
  };
  for (const Case& c : cases) {
    const ReportRow row = MakeReportRow(c.mode, t, 1024, 1024, 3661, u"cmnet");
    for (int i = 0; i < kReportColumns; ++i) EXPECT_EQ(U8(row.cells[i]), U8(c.row.cells[i])) << c.mode << " " << i;
  }
}

TEST_F(ReportRowsTest, DaySumsAddUpToTheTotalLine) {
  // Worked sums: 3 May is 1000+2000+3000 received, 100+200+300 sent and 60+120+2400 seconds; 4 May
  // is 9000, 900 and 60; rows are read only after Flush.
  CReportRows rows(kReportPerDay);
  rows.Feed(Rec(Local(2024, 5, 3, 8), 1000, 100, 60), u"cmnet");
  rows.Feed(Rec(Local(2024, 5, 3, 12), 2000, 200, 120), u"cmnet");
  // A session that runs past midnight belongs to the day it started on.
  rows.Feed(Rec(Local(2024, 5, 3, 23, 50), 3000, 300, 2400), u"cmnet");
  rows.Feed(Rec(Local(2024, 5, 4, 7), 4000, 400, 30), u"cmnet");
  rows.Feed(Rec(Local(2024, 5, 4, 9), 5000, 500, 30), u"cmnet");
  rows.Flush();
  ASSERT_EQ(rows.Rows().size(), 2u);
  EXPECT_EQ(rows.Rows()[0], MakeReportRow(kReportPerDay, Local(2024, 5, 3), 6000, 600, 2580, u"cmnet"));
  EXPECT_EQ(rows.Rows()[1], MakeReportRow(kReportPerDay, Local(2024, 5, 4), 9000, 900, 60, u"cmnet"));
  // TotalFlow adds received and sent over every session, 16500 bytes here, and TotalTime adds the
  // online seconds, 2640.
  EXPECT_EQ(rows.TotalFlow(), 6000u + 600 + 9000 + 900);
  EXPECT_EQ(rows.TotalTime(), 2580u + 60);
}

TEST_F(ReportRowsTest, MonthSumsFollowTheCalendarNotTheBillingPeriod) {
  CReportRows rows(kReportPerMonth);
  // Four sessions of 100 received and 10 sent each; 30 April at 23:00 still joins April, so April
  // sums to 220 bytes and 1 May opens a second row.
  for (std::int64_t t : {Local(2024, 4, 10), Local(2024, 4, 30, 23), Local(2024, 5, 1), Local(2024, 5, 14)})
    rows.Feed(Rec(t, 100, 10, 1), u"");
  rows.Flush();
  ASSERT_EQ(rows.Rows().size(), 2u);
  EXPECT_EQ(U8(rows.Rows()[0].cells[0]), "04/2024");
  EXPECT_EQ(U8(rows.Rows()[0].cells[2]), "220B");
  EXPECT_EQ(U8(rows.Rows()[1].cells[0]), "05/2024");
}

TEST_F(ReportRowsTest, SessionsAreRowsOfTheirOwnInFeedOrder) {
  CReportRows rows(kReportPerSession);
  rows.Feed(Rec(Local(2024, 5, 3, 8), 1, 2, 3), u"cmnet");
  // Both sessions start at the same moment, yet per-session mode keeps two rows in feed order; the
  // second's flow is 4 + 5 = 9 bytes.
  rows.Feed(Rec(Local(2024, 5, 3, 8), 4, 5, 6), u"cmwap");
  rows.Flush();
  ASSERT_EQ(rows.Rows().size(), 2u);
  EXPECT_EQ(U8(rows.Rows()[0].cells[5]), "cmnet");
  EXPECT_EQ(U8(rows.Rows()[1].cells[5]), "cmwap");
  EXPECT_EQ(U8(rows.Rows()[1].cells[2]), "9B");
}

TEST_F(ReportRowsTest, SumsAboveFourGigabytesDoNotWrap) {
  CReportRows rows(kReportPerMonth);
  // Two 3 GiB sessions sum to 6 GiB, more than 32 bits hold; a 32-bit sum would wrap to 2 GiB, so
  // the row sum and the total must be 64-bit.
  rows.Feed(Rec(Local(2024, 5, 3), 0xC0000000u, 0, 0), u"");  // 3 GB each
  rows.Feed(Rec(Local(2024, 5, 4), 0xC0000000u, 0, 0), u"");
  rows.Flush();
  ASSERT_EQ(rows.Rows().size(), 1u);
  // The row's flow cell must match what MakeReportRow renders when given 6 << 30 directly.
  EXPECT_EQ(U8(rows.Rows()[0].cells[2]), U8(MakeReportRow(kReportPerMonth, 0, 6ull << 30, 0, 0, u"").cells[2]));
  EXPECT_EQ(U8(rows.Rows()[0].cells[2]), "6GB");
  EXPECT_EQ(rows.TotalFlow(), 6ull << 30);
}

TEST_F(ReportRowsTest, TheLongDayWhenClocksGoBackIsOneRow) {
  UseZone("Europe/Berlin");
  CReportRows rows(kReportPerDay);
  rows.Feed(Rec(Local(2024, 10, 27, 0, 30), 1, 0, 0), u"");
  // 27 October 2024 in Berlin has 25 hours as the clocks go back, so 23:30 is still that day;
  // grouping by adding 24 hours to midnight would split it off.
  rows.Feed(Rec(Local(2024, 10, 27, 23, 30), 1, 0, 0), u"");  // 24 hours after midnight
  rows.Flush();
  ASSERT_EQ(rows.Rows().size(), 1u);
  EXPECT_EQ(U8(rows.Rows()[0].cells[0]), "10/27/2024");
  EXPECT_EQ(U8(rows.Rows()[0].cells[2]), "2B");
}

TEST_F(ReportRowsTest, TotalLine) {
  // A zero total prints 0B and 0秒 with no trailing space, while 3 << 20 bytes and 3725 seconds,
  // that is 1 hour 2 minutes 5 seconds, end in a space.
  EXPECT_EQ(U8(ReportTotalLine(0, 0)), U8(u"总计：  流量：0B 时长：0秒"));
  EXPECT_EQ(U8(ReportTotalLine(3u << 20, 3725)), U8(u"总计：  流量：3MB 时长：1小时 2分 5秒 "));
}

}  // namespace
