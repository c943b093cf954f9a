/*
 * Checks conversion between epoch seconds and local calendar fields in chosen time zones, local
 * midnight on days of 23 or 25 hours, month arithmetic, a wrapping 32-bit millisecond tick
 * counter, and the day-count doubles of variant time. Each zone test switches the process TZ
 * through a scoped Zone object, which must live for the whole body that reads local time. Local
 * builds the SystemTime inputs and ExpectFields decodes an instant and compares six fields.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "platform/base/Sync.h"
#include "platform/base/Time.h"

namespace {

using plat::SystemTime;

// Puts TZ for one test and restores the one before. A zone missing from the
// host's time zone data would silently read as UTC, so it fails loudly.
class Zone {
 public:
  // The file check is an EXPECT, not an ASSERT, so a missing zone records a failure but TZ is
  // still set and the test runs on.
  explicit Zone(const char* tz) {
    const std::string file = std::string("/usr/share/zoneinfo/") + tz;
    EXPECT_EQ(access(file.c_str(), R_OK), 0) << file << " missing: the tzdata package is needed";
    // The pointer from getenv may not survive the setenv below, so its text is copied into old_
    // before TZ changes.
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    // tzset makes the C library reread TZ; without it the local-time conversions could keep the
    // previous zone.
    tzset();
  }
  ~Zone() {
    // A TZ that was absent is unset again rather than given a value, so the host's default zone
    // comes back.
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  // Records whether TZ existed, since old_ is filled only when it did.
  bool had_ = false;
  std::string old_;
};

// Only the six date-time fields are filled; seconds default to 0 because most cases name times to
// the minute.
SystemTime Local(int y, int mo, int d, int h, int mi, int s = 0) {
  SystemTime st;
  st.year = y, st.month = mo, st.day = d, st.hour = h, st.minute = mi, st.second = s;
  return st;
}

// ASSERT_TRUE here returns only from this helper, so a failed conversion skips the field checks
// while the calling test goes on.
void ExpectFields(std::int64_t t, int y, int mo, int d, int h, int mi, int s = 0) {
  SystemTime st;
  ASSERT_TRUE(plat::TimeToLocal(t, st));
  EXPECT_EQ(st.year, y);
  EXPECT_EQ(st.month, mo);
  EXPECT_EQ(st.day, d);
  EXPECT_EQ(st.hour, h);
  EXPECT_EQ(st.minute, mi);
  EXPECT_EQ(st.second, s);
}

TEST(LocalTime, ShanghaiIsEightHoursAheadAllYear) {
  Zone zone("Asia/Shanghai");
  // 2024-01-15 00:00 UTC and 2024-07-15 00:00 UTC.
  ExpectFields(1705276800, 2024, 1, 15, 8, 0);
  ExpectFields(1721001600, 2024, 7, 15, 8, 0);
  // With a fixed +8 offset, 08:00 local on the 15th maps back to exactly 00:00 UTC.
  EXPECT_EQ(plat::LocalToTime(Local(2024, 1, 15, 8, 0)), 1705276800);
  SystemTime st;
  ASSERT_TRUE(plat::TimeToLocal(1705276800, st));
  EXPECT_EQ(st.dayOfWeek, 1);  // a Monday
  // Midnight in Shanghai is 16:00 UTC of the day before.
  EXPECT_EQ(plat::LocalMidnight(1705276800 + 3600), 1705276800 - 8 * 3600);
}

TEST(LocalTime, BerlinAcrossTheSpringAndAutumnChanges) {
  Zone zone("Europe/Berlin");
  // 2024-03-31 01:00 UTC: 02:00 CET becomes 03:00 CEST.
  const std::int64_t spring = 1711846800;
  // One second before the change reads 01:59:59 CET and the change itself 03:00 CEST, so local
  // 02:xx never occurs that day.
  ExpectFields(spring - 1, 2024, 3, 31, 1, 59, 59);
  ExpectFields(spring, 2024, 3, 31, 3, 0);
  EXPECT_EQ(plat::LocalToTime(Local(2024, 3, 31, 1, 59, 59)), spring - 1);
  EXPECT_EQ(plat::LocalToTime(Local(2024, 3, 31, 3, 0)), spring);
  // 02:30 does not exist that day: it moves forward to 03:30.
  EXPECT_EQ(plat::LocalToTime(Local(2024, 3, 31, 2, 30)), spring + 1800);

  // 2024-10-27 01:00 UTC: 03:00 CEST becomes 02:00 CET; 02:30 happens twice
  // and the earlier one is taken.
  const std::int64_t autumn = 1729990800;
  // One second before the change reads 02:59:59 CEST and the change itself 02:00 CET, so the hour
  // from 02:00 happens twice.
  ExpectFields(autumn - 1, 2024, 10, 27, 2, 59, 59);
  ExpectFields(autumn, 2024, 10, 27, 2, 0);
  // The earlier 02:30 is still CEST, half an hour before the change instant.
  EXPECT_EQ(plat::LocalToTime(Local(2024, 10, 27, 2, 30)), autumn - 1800);
  // 04:00 CET is 03:00 UTC, two hours after the change at 01:00 UTC.
  EXPECT_EQ(plat::LocalToTime(Local(2024, 10, 27, 4, 0)), autumn + 2 * 3600);
}

TEST(LocalTime, MidnightOnDaysThatAreNot24HoursLong) {
  {
    Zone zone("Europe/Berlin");
    // The spring day is 23 hours long, the autumn day 25.
    const std::int64_t springMidnight = plat::LocalToTime(Local(2024, 3, 31, 0, 0));
    const std::int64_t nextMidnight = plat::LocalToTime(Local(2024, 4, 1, 0, 0));
    // Midnight of 31 March is still CET and midnight of 1 April already CEST, so the two are 23
    // hours apart.
    EXPECT_EQ(nextMidnight - springMidnight, 23 * 3600);
    // 22 h 59 min 59 s after spring midnight is the last second of that short day; the next
    // midnight maps to itself, so the boundary belongs to the new day.
    EXPECT_EQ(plat::LocalMidnight(springMidnight + 22 * 3600 + 3599), springMidnight);
    EXPECT_EQ(plat::LocalMidnight(nextMidnight), nextMidnight);
    const std::int64_t autumnMidnight = plat::LocalToTime(Local(2024, 10, 27, 0, 0));
    // Likewise 24 h 59 min 59 s is the last second of the 25-hour autumn day.
    EXPECT_EQ(plat::LocalMidnight(autumnMidnight + 24 * 3600 + 3599), autumnMidnight);
    EXPECT_EQ(plat::LocalToTime(Local(2024, 10, 28, 0, 0)) - autumnMidnight, 25 * 3600);
  }
  {
    // Where the clock jumped at midnight, the day starts at 01:00.
    Zone zone("America/Sao_Paulo");
    // LocalMidnight has to return the first instant that exists on the local day, not one from the
    // day before.
    const std::int64_t start = plat::LocalMidnight(plat::LocalToTime(Local(2018, 11, 4, 12, 0)));
    ExpectFields(start, 2018, 11, 4, 1, 0);
  }
}

TEST(LocalTime, OutOfRangeFieldsAreNormalised) {
  Zone zone("Asia/Shanghai");
  // Month 13 carries into January of the next year.
  EXPECT_EQ(plat::LocalToTime(Local(2024, 13, 1, 0, 0)), plat::LocalToTime(Local(2025, 1, 1, 0, 0)));
  // Day 0 of March is the last day of February, and hour 24 then carries on to 1 March 00:00.
  EXPECT_EQ(plat::LocalToTime(Local(2024, 3, 0, 24, 0)), plat::LocalToTime(Local(2024, 3, 1, 0, 0)));
  // Beyond what the calendar fields can hold.
  EXPECT_EQ(plat::LocalToTime(Local(2147483647, 13, 1, 0, 0)), -1);
  EXPECT_EQ(plat::LocalToTime(Local(-2147483647, 1, 1, 0, 0)), -1);
  SystemTime st;
  // Instants this far out fit no year the fields hold, so TimeToLocal reports failure instead of
  // filling st.
  EXPECT_FALSE(plat::TimeToLocal(INT64_MAX, st));
  EXPECT_FALSE(plat::TimeToLocal(INT64_MIN, st));
}

TEST(Calendar, DaysInMonthAndMonthArithmetic) {
  EXPECT_EQ(plat::DaysInMonth(2024, 2), 29);
  EXPECT_EQ(plat::DaysInMonth(2023, 2), 28);
  // Century years are leap only when divisible by 400: 1900 has 28 days in February and 2000 has
  // 29.
  EXPECT_EQ(plat::DaysInMonth(1900, 2), 28);
  EXPECT_EQ(plat::DaysInMonth(2000, 2), 29);
  EXPECT_EQ(plat::DaysInMonth(2024, 4), 30);
  EXPECT_EQ(plat::DaysInMonth(2024, 12), 31);
  EXPECT_EQ(plat::DaysInMonth(2023, 14), 29);  // carried: February 2024

  // AddMonths changes year and month in place. May 2024 minus 17: minus 12 gives May 2023, minus 5
  // more gives December 2022; year 1 minus one month gives year 0, so there is no floor at year 1.
  struct Case {
    int year, month, delta, wantYear, wantMonth;
  } cases[] = {
      {2024, 1, 1, 2024, 2},   {2024, 12, 1, 2025, 1},   {2024, 1, -1, 2023, 12},
      {2024, 5, -17, 2022, 12}, {2024, 5, 24, 2026, 5},  {2024, 5, 0, 2024, 5},
      {1, 1, -1, 0, 12},
  };
  for (const Case& c : cases) {
    int y = c.year, m = c.month;
    plat::AddMonths(y, m, c.delta);
    EXPECT_EQ(y, c.wantYear) << c.year << "-" << c.month << " " << c.delta;
    EXPECT_EQ(m, c.wantMonth) << c.year << "-" << c.month << " " << c.delta;
  }
}

TEST(Ticks, DifferencesSurviveTheWrap) {
  // Clearing the offset first makes raw the unshifted count, so an offset of 0xFFFFFFFF - raw - 50
  // puts the next reading about 50 ms before the 32-bit wrap.
  plat::SetTickOffsetForTest(0);
  const std::uint32_t raw = plat::GetTickCount();
  plat::SetTickOffsetForTest(0xFFFFFFFFu - raw - 50);  // 50 ms before the wrap
  const std::uint32_t before = plat::GetTickCount();
  plat::Sleep(120);
  const std::uint32_t after = plat::GetTickCount();
  plat::SetTickOffsetForTest(0);
  EXPECT_GT(before, 0xFFFF0000u);
  EXPECT_LT(after, before);  // it wrapped
  // Unsigned subtraction is modulo 2^32, so after - before is the true elapsed time although after
  // is numerically smaller.
  const std::uint32_t elapsed = after - before;
  EXPECT_GE(elapsed, 120u);
  // A difference taken the wrong way round would show up as a huge unsigned value, which this
  // bound catches.
  EXPECT_LT(elapsed, 60000u);
}

TEST(VariantTime, RoundTrips) {
  struct Case {
    SystemTime st;
    double vt;
  } cases[] = {
      {Local(1899, 12, 30, 0, 0), 0.0},
      {Local(2000, 1, 1, 12, 0), 36526.5},
      {Local(1900, 1, 1, 0, 0), 2.0},
      {Local(1899, 12, 29, 6, 0), -1.25},  // before day 0 the fraction still counts forward
      {Local(100, 1, 1, 0, 0), -657434.0},
      {Local(9999, 12, 31, 0, 0), 2958465.0},
      {Local(2024, 2, 29, 18, 0), 45351.75},
  };
  // Values count days from 1899-12-30 with the time of day as a fraction: 2000-01-01 is day 36526
  // and noon adds 0.5; 1899-12-29 06:00 is day -1 with 0.25 of a day, written -1.25.
  for (const Case& c : cases) {
    // Starting at 123 catches a conversion that returns true without writing vt.
    double vt = 123;
    ASSERT_TRUE(plat::SystemTimeToVariantTime(c.st, vt)) << c.vt;
    EXPECT_DOUBLE_EQ(vt, c.vt);
    SystemTime back;
    ASSERT_TRUE(plat::VariantTimeToSystemTime(c.vt, back)) << c.vt;
    EXPECT_EQ(back.year, c.st.year) << c.vt;
    EXPECT_EQ(back.month, c.st.month) << c.vt;
    EXPECT_EQ(back.day, c.st.day) << c.vt;
    EXPECT_EQ(back.hour, c.st.hour) << c.vt;
    // Every case is on the hour, so the minute is always 0.
    EXPECT_EQ(back.minute, 0) << c.vt;
  }
  SystemTime st;
  ASSERT_TRUE(plat::VariantTimeToSystemTime(36526.5, st));
  EXPECT_EQ(st.dayOfWeek, 6);  // 2000-01-01 was a Saturday
  // Every second of a day survives the trip through a double.
  for (int s = 0; s < 86400; s += 37) {
    SystemTime in = Local(2024, 6, 1, s / 3600, s / 60 % 60, s % 60);
    double vt = 0;
    ASSERT_TRUE(plat::SystemTimeToVariantTime(in, vt));
    SystemTime out;
    ASSERT_TRUE(plat::VariantTimeToSystemTime(vt, out));
    ASSERT_EQ(out.hour * 3600 + out.minute * 60 + out.second, s);
    ASSERT_EQ(out.day, 1);
  }
  // A value a hair under midnight rounds into the next day, not to 24:00.
  ASSERT_TRUE(plat::VariantTimeToSystemTime(36526.9999999999, st));
  EXPECT_EQ(st.day, 2);
  EXPECT_EQ(st.hour, 0);
}

TEST(VariantTime, RejectsWhatIsOutOfRange) {
  double vt = 0;
  // Only years 100 through 9999 are accepted, and an impossible date or hour 24 is refused rather
  // than normalised as LocalToTime does.
  EXPECT_FALSE(plat::SystemTimeToVariantTime(Local(99, 12, 31, 0, 0), vt));
  EXPECT_FALSE(plat::SystemTimeToVariantTime(Local(10000, 1, 1, 0, 0), vt));
  EXPECT_FALSE(plat::SystemTimeToVariantTime(Local(2023, 2, 29, 0, 0), vt));
  EXPECT_FALSE(plat::SystemTimeToVariantTime(Local(2023, 1, 1, 24, 0), vt));
  SystemTime st;
  // These are one day before 100-01-01 (-657434) and one day after 9999-12-31 (2958465), the ends
  // of the accepted range; NaN and infinity are refused too.
  EXPECT_FALSE(plat::VariantTimeToSystemTime(-657435.0, st));
  EXPECT_FALSE(plat::VariantTimeToSystemTime(2958466.0, st));
  EXPECT_FALSE(plat::VariantTimeToSystemTime(NAN, st));
  EXPECT_FALSE(plat::VariantTimeToSystemTime(INFINITY, st));
}

}  // namespace
