// The next settlement date of a plan. The billing period itself
// (history/BillingPeriod.h) is shared with the history totals, so the two
// always cut months alike.
#pragma once

#include <cstdint>

// Local midnight of the day on which the next billing period begins, seen
// from `now`: this month's settlement day when it is still ahead, else next
// month's; a day beyond a month's length stands for its last day. -1 for a
// day outside 1..31.
std::int64_t NextSettlementDate(int day, std::int64_t now);
std::int64_t NextSettlementDate(int day);
