// Device time on the host clocks: the wall clock for dates, the monotonic
// clock for ticks.
#include "platform/base/Time.h"

#include <time.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>

namespace plat {
namespace {

std::atomic<std::uint32_t> g_tickOffset{0};

bool Offset(std::int64_t t, long& offset) {
  const time_t tt = static_cast<time_t>(t);
  struct tm tm {};
  if (!localtime_r(&tt, &tm)) return false;
  offset = tm.tm_gmtoff;
  return true;
}

// Days from 1970-01-01 to a proleptic Gregorian date (month 1..12).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// 1899-12-30, day 0 of variant time, counted from 1970-01-01.
constexpr std::int64_t kVariantEpoch = -25569;
constexpr std::int64_t kMsPerDay = 86400000;

}  // namespace

std::int64_t Now() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

bool TimeToLocal(std::int64_t t, SystemTime& out) {
  const time_t tt = static_cast<time_t>(t);
  struct tm tm {};
  if (!localtime_r(&tt, &tm) || tm.tm_year > INT_MAX - 1900) return false;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.dayOfWeek = tm.tm_wday;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.milliseconds = 0;
  return true;
}

// Not mktime: its choice for a time inside a DST gap differs between C
// libraries. The local fields are read as if they were UTC, then each offset
// in force around that moment is tried; an offset that maps back to itself
// gives a real moment (the earlier one when the clock was set back). In a
// gap none does, and the offset from before the change moves the time
// forward past the gap.
std::int64_t LocalToTime(const SystemTime& local) {
  if (local.year < INT_MIN + 1900) return -1;
  struct tm tm {};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  errno = 0;
  const time_t asUtc = timegm(&tm);
  if (asUtc == static_cast<time_t>(-1) && errno != 0) return -1;
  const std::int64_t l = asUtc;

  long before = 0, at = 0, after = 0;
  if (!Offset(l - 86400, before) || !Offset(l, at) || !Offset(l + 86400, after)) return -1;
  bool found = false;
  std::int64_t best = 0;
  for (long o : {before, at, after}) {
    long check = 0;
    const std::int64_t t = l - o;
    if (Offset(t, check) && check == o && (!found || t < best)) {
      best = t;
      found = true;
    }
  }
  const std::int64_t t = found ? best : l - before;
  SystemTime back;
  return TimeToLocal(t, back) ? t : -1;  // a year the fields cannot hold
}

void GetLocalTime(SystemTime& out) {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (!TimeToLocal(ts.tv_sec, out)) {
    out = SystemTime{};
    return;
  }
  out.milliseconds = static_cast<int>(ts.tv_nsec / 1000000);
}

std::int64_t LocalMidnight(std::int64_t t) {
  SystemTime st;
  if (!TimeToLocal(t, st)) return -1;
  st.hour = st.minute = st.second = 0;
  return LocalToTime(st);
}

int DaysInMonth(int year, int month) {
  AddMonths(year, month, 0);  // a month out of range is carried into the year
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

void AddMonths(int& year, int& month, int delta) {
  std::int64_t total = static_cast<std::int64_t>(year) * 12 + (month - 1) + delta;
  std::int64_t y = total >= 0 ? total / 12 : -((-total + 11) / 12);
  std::int64_t m = total - y * 12;
  if (y > INT_MAX) y = INT_MAX;
  if (y < INT_MIN) y = INT_MIN;
  year = static_cast<int>(y);
  month = static_cast<int>(m) + 1;
}

std::uint32_t GetTickCount() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::uint64_t ms =
      static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms) + g_tickOffset.load(std::memory_order_relaxed);
}

void SetTickOffsetForTest(std::uint32_t offset) {
  g_tickOffset.store(offset, std::memory_order_relaxed);
}

bool SystemTimeToVariantTime(const SystemTime& st, double& out) {
  if (st.year < 100 || st.year > 9999 || st.month < 1 || st.month > 12 || st.day < 1 ||
      st.day > DaysInMonth(st.year, st.month) || st.hour < 0 || st.hour > 23 ||
      st.minute < 0 || st.minute > 59 || st.second < 0 || st.second > 59 ||
      st.milliseconds < 0 || st.milliseconds > 999) {
    return false;
  }
  const std::int64_t days = DaysFromCivil(st.year, st.month, st.day) - kVariantEpoch;
  const double fraction =
      ((st.hour * 60 + st.minute) * 60 + st.second) / 86400.0 + st.milliseconds / 86400000.0;
  // Before day 0 the whole part counts back while the fraction still counts
  // forward into the day: -1.25 is 1899-12-29 06:00.
  out = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
  return true;
}

bool VariantTimeToSystemTime(double vt, SystemTime& out) {
  // 0100-01-01 00:00 to 9999-12-31 23:59:59.999.
  if (!std::isfinite(vt) || vt <= -657435.0 || vt >= 2958466.0) return false;
  std::int64_t days = static_cast<std::int64_t>(vt);  // toward zero
  std::int64_t ms = std::llround(std::fabs(vt - static_cast<double>(days)) * kMsPerDay);
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    ++days;  // rounding reached the next midnight, on either side of day 0
  }
  const std::int64_t civil = days + kVariantEpoch;
  int y = 0, m = 0, d = 0;
  CivilFromDays(civil, y, m, d);
  if (y < 100 || y > 9999) return false;
  out.year = y;
  out.month = m;
  out.day = d;
  out.dayOfWeek = static_cast<int>(((civil % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out.hour = static_cast<int>(ms / 3600000);
  out.minute = static_cast<int>(ms / 60000 % 60);
  out.second = static_cast<int>(ms / 1000 % 60);
  out.milliseconds = static_cast<int>(ms % 1000);
  return true;
}

}  // namespace plat
