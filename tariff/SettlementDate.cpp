/*
 * Finds when a plan's next billing period starts: this month's settlement date if still ahead,
 * otherwise next month's, with the day clamped to the month's length.
 */
#include "tariff/SettlementDate.h"

#include <algorithm>

#include "platform/base/Time.h"

namespace {

std::int64_t SettlementMidnight(int year, int month, int day) {
  plat::SystemTime st;
  st.year = year;
  st.month = month;
  st.day = std::min(day, plat::DaysInMonth(year, month));
  return plat::LocalToTime(st);
}

}  // namespace

std::int64_t NextSettlementDate(int day, std::int64_t now) {
  if (day < 1 || day > 31) return -1;
  plat::SystemTime local;
  if (!plat::TimeToLocal(now, local)) return -1;
  const std::int64_t thisMonth = SettlementMidnight(local.year, local.month, day);
  // A now equal to this month's date counts as passed and gives next month's.
  if (now < thisMonth) return thisMonth;
  int y = local.year, m = local.month;
  plat::AddMonths(y, m, 1);
  return SettlementMidnight(y, m, day);
}

std::int64_t NextSettlementDate(int day) { return NextSettlementDate(day, plat::Now()); }
