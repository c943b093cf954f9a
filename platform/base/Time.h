// Time on the device: signed 64-bit seconds since 1970 (UTC); days and months
// are cut in local time as TZ says.
#pragma once

#include <cstdint>

namespace plat {

// The phone's broken-down time. month 1..12, dayOfWeek 0 = Sunday.
struct SystemTime {
  int year = 0;
  int month = 0;
  int dayOfWeek = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

// Seconds since 1970 now, from the system clock.
std::int64_t Now();

// Seconds since 1970 <-> local broken-down time. LocalToTime reads year,
// month, day, hour, minute and second (out-of-range fields are normalised,
// as mktime does; a local time that falls in a DST gap moves forward) and
// returns -1 only when the moment cannot be represented.
bool TimeToLocal(std::int64_t t, SystemTime& out);
std::int64_t LocalToTime(const SystemTime& local);
void GetLocalTime(SystemTime& out);

// The local midnight that starts the day holding t.
std::int64_t LocalMidnight(std::int64_t t);

// Calendar helpers: days in a month (month 1..12), and a month moved by
// delta months with the year carried.
int DaysInMonth(int year, int month);
void AddMonths(int& year, int& month, int delta);

// Milliseconds since an arbitrary start, 32 bits, wrapping after ~49.7 days.
std::uint32_t GetTickCount();
// Tests move the tick count to try the wrap; 0 puts it back.
void SetTickOffsetForTest(std::uint32_t offset);

// The date pickers' variant time: days since 1899-12-30 00:00 as a double,
// the fraction being the time of day. Fail (false) outside years 100..9999.
bool SystemTimeToVariantTime(const SystemTime& st, double& out);
bool VariantTimeToSystemTime(double vt, SystemTime& out);

}  // namespace plat
