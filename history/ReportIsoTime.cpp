/*
 * Formats a moment as local ISO 8601 text. The UTC offset is worked out from the platform's local
 * calendar fields rather than asked for.
 */
#include <cstdio>
#include <cstdlib>

#include "history/ReportIsoTime.h"
#include "platform/base/Time.h"

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls at the end of the year. Tracing 1970-01-01
  // gives era 4, yoe 369, doy 306 and doe 135080, and 4×146097 + 135080 − 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::string IsoTime(std::int64_t t) {
  plat::SystemTime st;
  if (!plat::TimeToLocal(t, st)) return "";
  // The local fields read as if they were UTC, less the moment, is the offset.
  const std::int64_t asUtc = DaysFromCivil(st.year, static_cast<unsigned>(st.month), static_cast<unsigned>(st.day)) * 86400 +
                             st.hour * 3600 + st.minute * 60 + st.second;
  const std::int64_t offset = asUtc - t;
  // For example, an offset of -19800 seconds gives 330 minutes and prints as -05:30. The sign
  // comes from offset and the digits from its absolute value.
  const std::int64_t minutes = std::llabs(offset) / 60;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld", st.year, st.month, st.day, st.hour,
                st.minute, st.second, offset < 0 ? '-' : '+', static_cast<long long>(minutes / 60),
                static_cast<long long>(minutes % 60));
  return text;
}
