/*
 * Finds the period holding a moment by computing this month's settlement midnight and then
 * stepping one month forward or back, depending on which side of it the moment falls;
 * SettlementStart clamps the day, so day 31 in a 30-day month means the 30th.
 */
#include "history/BillingPeriod.h"

#include <algorithm>

#include "platform/base/Time.h"

namespace {

// Local midnight of the settlement day in the given month.
std::int64_t SettlementStart(int year, int month, int settlementDay) {
  plat::SystemTime st;
  st.year = year;
  st.month = month;
  st.day = std::min(settlementDay, plat::DaysInMonth(year, month));
  return plat::LocalToTime(st);
}

}  // namespace

bool BillingPeriodOf(std::int64_t t, int settlementDay, std::int64_t& start, std::int64_t& end) {
  if (settlementDay < 1 || settlementDay > 31) return false;
  plat::SystemTime local;
  if (!plat::TimeToLocal(t, local)) return false;
  const std::int64_t thisMonth = SettlementStart(local.year, local.month, settlementDay);
  if (thisMonth == -1) return false;
  int year = local.year;
  int month = local.month;
  // Example: with settlement day 15, a moment on the 20th gives this month's 15th to next month's
  // 15th, and a moment on the 10th gives last month's 15th to this month's 15th.
  if (t >= thisMonth) {
    plat::AddMonths(year, month, 1);
    start = thisMonth;
    end = SettlementStart(year, month, settlementDay);
  } else {
    plat::AddMonths(year, month, -1);
    start = SettlementStart(year, month, settlementDay);
    end = thisMonth;
  }
  return start != -1 && end != -1;
}
