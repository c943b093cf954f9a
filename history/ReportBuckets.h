// Sessions summed per local day, per calendar month or per billing period,
// or kept one by one, with raw 64-bit figures: what the report command's
// rows, the CSV export and the chart are made of.
#pragma once

#include <cstdint>
#include <vector>

#include "history/HistorySessions.h"

enum class BucketKind { kSession, kDay, kMonth, kBillingPeriod };

struct ReportBucket {
  std::int64_t start = 0;  // the bucket's (or session's) start
  std::int64_t end = 0;    // the next bucket's start; the session's start + online time
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  std::uint64_t flowAdjust = 0;
  std::uint64_t online = 0;
  std::uint64_t timeAdjust = 0;
  std::uint32_t sessions = 0;
  std::uint32_t parts = 0;  // records, continuations included
  int slot = -1;            // the slot of every session in it, -1 when mixed
  bool open = false;        // holds the running session

  std::uint64_t Flow() const { return received + sent; }
};

// Adds a session's figures to a bucket; the bucket's slot stays the
// sessions' one while they share it, else -1.
void AddSession(ReportBucket& b, const ReportSession& s);

// The bucket holding t: [start, end). False when the calendar cannot hold t.
bool BucketOf(BucketKind kind, std::int64_t t, int settlementDay, std::int64_t& start, std::int64_t& end);

// Sums sessions, fed in ascending start order, into buckets.
class ReportBucketer {
 public:
  explicit ReportBucketer(BucketKind kind, int settlementDay = 1) : kind_(kind), settlementDay_(settlementDay) {}
  void Add(const ReportSession& s);
  std::vector<ReportBucket>& Buckets() { return buckets_; }

 private:
  BucketKind kind_;
  int settlementDay_;
  std::vector<ReportBucket> buckets_;
};

// Sessions in ascending start order to buckets. settlementDay is used by
// kBillingPeriod only.
std::vector<ReportBucket> BucketSessions(const std::vector<ReportSession>& sessions, BucketKind kind,
                                         int settlementDay = 1);

// Every bucket added up; start and end span them all.
ReportBucket SumBuckets(const std::vector<ReportBucket>& buckets);

// Every day (or month, or billing period) from the one holding `from` to the
// one holding `to`, empty ones included, with the figures of `buckets` (of
// the same kind, in start order) where they have some.
std::vector<ReportBucket> FillBucketGaps(const std::vector<ReportBucket>& buckets, BucketKind kind,
                                         int settlementDay, std::int64_t from, std::int64_t to);
