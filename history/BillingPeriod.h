// The billing period: from settlement day d of one month, 00:00 local time,
// to day d of the next; a day beyond a month's length means its last day.
#pragma once

#include <cstdint>

// The period holding moment t, as [start, end). False for a day outside
// 1..31 or a moment the local calendar cannot hold.
bool BillingPeriodOf(std::int64_t t, int settlementDay, std::int64_t& start, std::int64_t& end);
