/*
 * Cuts time into local days, calendar months or billing periods and sums sessions into them.
 * BucketOf gives the bounds holding a moment. ReportBucketer and BucketSessions open a new bucket
 * whenever a session falls outside the current one and add it through AddSession. SumBuckets
 * totals the buckets, and FillBucketGaps puts empty buckets where no session fell.
 */
#include "history/ReportBuckets.h"

#include "history/BillingPeriod.h"
#include "history/CReportRows.h"
#include "platform/base/Time.h"

bool BucketOf(BucketKind kind, std::int64_t t, int settlementDay, std::int64_t& start, std::int64_t& end) {
  switch (kind) {
    case BucketKind::kDay: {
      // One conversion to the calendar and two back: ten years of days
      // are cut here.
      plat::SystemTime st;
      if (!plat::TimeToLocal(t, st)) return false;
      // Both bounds come from the local calendar, so a day across a clock change can be 23 or 25
      // hours long; failure of either conversion returns false.
      plat::SystemTime day;
      day.year = st.year;
      day.month = st.month;
      day.day = st.day;
      start = plat::LocalToTime(day);
      day.day += 1;
      end = plat::LocalToTime(day);
      return start != -1 && end != -1;
    }
    case BucketKind::kMonth:
      start = LocalMonthStart(t);
      end = NextLocalMonth(t);
      return start != -1 && end != -1;
    case BucketKind::kBillingPeriod:
      return BillingPeriodOf(t, settlementDay, start, end);
    case BucketKind::kSession:
      // A session bucket has no width, which is why FillBucketGaps returns session buckets
      // untouched.
      start = t;
      end = t;
      return true;
  }
  return false;
}

void AddSession(ReportBucket& b, const ReportSession& s) {
  b.received += s.received;
  b.sent += s.sent;
  b.flowAdjust += s.flowAdjust;
  b.online += s.online;
  b.timeAdjust += s.timeAdjust;
  b.sessions += 1;
  b.parts += s.parts;
  // Sessions from slots 0, 0, 1 leave the bucket at 0, 0, then -1, and it stays -1 from then on.
  if (b.sessions == 1)
    b.slot = s.slot;
  else if (b.slot != s.slot)
    b.slot = -1;
  b.open = b.open || s.open;
}

void ReportBucketer::Add(const ReportSession& s) {
  if (kind_ == BucketKind::kSession) {
    ReportBucket b;
    b.start = s.start;
    b.end = s.start + static_cast<std::int64_t>(s.online);
    AddSession(b, s);
    buckets_.push_back(b);
    return;
  }
  // Sessions come in start order: a new bucket begins only when one starts
  // at or past the end of the current one.
  if (buckets_.empty() || s.start >= buckets_.back().end || s.start < buckets_.back().start) {
    ReportBucket b;
    // A session whose bucket the calendar cannot give is dropped.
    if (!BucketOf(kind_, s.start, settlementDay_, b.start, b.end)) return;
    buckets_.push_back(b);
  }
  AddSession(buckets_.back(), s);
}

std::vector<ReportBucket> BucketSessions(const std::vector<ReportSession>& sessions, BucketKind kind,
                                         int settlementDay) {
  ReportBucketer bucketer(kind, settlementDay);
  for (const ReportSession& s : sessions) bucketer.Add(s);
  // Buckets() returns a reference, so this moves the vector out of the bucketer.
  return std::move(bucketer.Buckets());
}

ReportBucket SumBuckets(const std::vector<ReportBucket>& buckets) {
  ReportBucket total;
  for (const ReportBucket& b : buckets) {
    // Start comes from the first bucket and end from the last; slot stays -1, and empty input
    // gives an all-zero total.
    if (total.sessions == 0 && total.parts == 0 && total.start == 0) total.start = b.start;
    total.end = b.end;
    total.received += b.received;
    total.sent += b.sent;
    total.flowAdjust += b.flowAdjust;
    total.online += b.online;
    total.timeAdjust += b.timeAdjust;
    total.sessions += b.sessions;
    total.parts += b.parts;
    total.open = total.open || b.open;
  }
  return total;
}

std::vector<ReportBucket> FillBucketGaps(const std::vector<ReportBucket>& buckets, BucketKind kind,
                                         int settlementDay, std::int64_t from, std::int64_t to) {
  if (kind == BucketKind::kSession) return buckets;
  std::vector<ReportBucket> out;
  std::size_t next = 0;
  std::int64_t t = from;
  // A bound against a range that the calendar cannot walk.
  for (int guard = 0; t <= to && guard < 200000; ++guard) {
    ReportBucket b;
    // Stops on a calendar failure or on a bucket that does not move past t, either of which would
    // otherwise loop.
    if (!BucketOf(kind, t, settlementDay, b.start, b.end) || b.end <= t) break;
    while (next < buckets.size() && buckets[next].start < b.start) out.push_back(buckets[next++]);
    if (next < buckets.size() && buckets[next].start == b.start)
      out.push_back(buckets[next++]);
    else
      out.push_back(b);
    t = b.end;
  }
  while (next < buckets.size()) out.push_back(buckets[next++]);
  return out;
}
