/*
 * Tests that BillingPeriodOf finds the billing period holding a moment and that NextSettlementDate
 * finds the next settlement midnight, for a settlement day of the month. Moments are built with
 * Local in local time, so the fixture fixes the time zone before every test. The tables cover a
 * settlement day past a short month's end falling on that month's last day, both sides of the
 * settlement midnight, and year rollovers.
 */
#include "tariff/SettlementDate.h"

#include "history/BillingPeriod.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/base/Time.h"

namespace {

class SettlementDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pinning TZ makes Local's results and the local-time arithmetic under test agree whatever the
    // host's zone is; tzset makes the change take effect in this process.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
  }
};

// Hour, minute and second default to zero, which is the midnight where a period starts and ends.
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

TEST_F(SettlementDateTest, PeriodHoldingAMoment) {
  const struct {
    std::int64_t t;
    int day;
    std::int64_t start, end;
  } table[] = {
      // Day 31 in February: the month's last day stands in for it.
      {Local(2024, 2, 15, 12), 31, Local(2024, 1, 31), Local(2024, 2, 29)},
      {Local(2023, 2, 15, 12), 31, Local(2023, 1, 31), Local(2023, 2, 28)},
      // The last day of a short month starts the next period, not the old one.
      {Local(2023, 2, 28, 10), 31, Local(2023, 2, 28), Local(2023, 3, 31)},
      {Local(2024, 4, 30, 10), 31, Local(2024, 4, 30), Local(2024, 5, 31)},
      // Day 1 at 08:00 on the 1st: the period starts that day.
      {Local(2024, 3, 1, 8), 1, Local(2024, 3, 1), Local(2024, 4, 1)},
      // Either side of the settlement midnight.
      {Local(2024, 3, 14, 23, 59, 59), 15, Local(2024, 2, 15), Local(2024, 3, 15)},
      {Local(2024, 3, 15), 15, Local(2024, 3, 15), Local(2024, 4, 15)},
      // Year boundaries both ways.
      {Local(2024, 1, 3), 5, Local(2023, 12, 5), Local(2024, 1, 5)},
      {Local(2024, 12, 25), 20, Local(2024, 12, 20), Local(2025, 1, 20)},
  };
  for (const auto& c : table) {
    std::int64_t start = 0, end = 0;
    // start and end are out-parameters, so a false return stops the row before the zeros are
    // compared. Worked row: 2024-03-14 23:59:59 with day 15 is one second before settlement, so
    // the period is still 2024-02-15 to 2024-03-15.
    ASSERT_TRUE(BillingPeriodOf(c.t, c.day, start, end)) << c.t;
    EXPECT_EQ(start, c.start) << c.t << " day " << c.day;
    EXPECT_EQ(end, c.end) << c.t << " day " << c.day;
  }
}

TEST_F(SettlementDateTest, DayOutOfRangeFails) {
  // Settlement days outside 1..31 give -1 instead of a time.
  EXPECT_EQ(NextSettlementDate(0, Local(2024, 3, 1)), -1);
  EXPECT_EQ(NextSettlementDate(32, Local(2024, 3, 1)), -1);
}

TEST_F(SettlementDateTest, NextSettlementDate) {
  const struct {
    int day;
    std::int64_t now, expected;
  } table[] = {
      {1, Local(2024, 3, 1, 8), Local(2024, 4, 1)},
      {15, Local(2024, 3, 14, 23, 59, 59), Local(2024, 3, 15)},
      {15, Local(2024, 3, 15), Local(2024, 4, 15)},
      {10, Local(2024, 12, 12), Local(2025, 1, 10)},
      {31, Local(2024, 2, 10), Local(2024, 2, 29)},
      {31, Local(2024, 2, 29, 8), Local(2024, 3, 31)},
  };
  // With day 31, 2024-02-10 gives Feb 29, the leap month's last day; at Feb 29 08:00 that midnight
  // has passed, so the answer is Mar 31.
  for (const auto& c : table) EXPECT_EQ(NextSettlementDate(c.day, c.now), c.expected) << c.day;
}

}  // namespace
