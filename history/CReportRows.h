// The rows of a report: the range a period covers, the dialog's title, the
// per-day and per-month sums, the column texts of a row and the total line.
// Pure: the dialog feeds records in and shows what comes out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "history/HistoryRecord.h"

// What a report is about.
enum ReportSubjectKind { kReportNoSubject = 0, kReportConnection = 1, kReportPlan = 2 };
// The time range it covers.
enum ReportPeriod { kReportToday = 1, kReportThisMonth = 2, kReportCustom = 3 };
// One row per day, per calendar month or per session.
enum ReportMode { kReportPerDay = 1, kReportPerMonth = 2, kReportPerSession = 3 };

// Columns in list order: time, duration, flow, sent, received, connection.
constexpr int kReportColumns = 6;
struct ReportRow {
  std::array<std::u16string, kReportColumns> cells;
  bool operator==(const ReportRow&) const = default;
};

// The range of the today and this-month periods seen from `now`, both ends
// included: today runs from the local midnight to the next one, this month
// is the billing period of the settlement day (taken as 1 when outside
// 1..31). False for the custom period or a moment the calendar cannot hold.
bool ReportRange(int period, std::int64_t now, int settlementDay, std::int64_t& start, std::int64_t& end);

// "日统计: " name " (当日)" and the like.
std::u16string ReportTitle(int mode, std::u16string_view subjectName, int period);

// The texts of one row. `start` is the bucket's start (modes 1 and 2) or the
// session's; the counters are 64-bit so that a month's sum never wraps.
ReportRow MakeReportRow(int mode, std::int64_t start, std::uint64_t received, std::uint64_t sent,
                        std::uint64_t online, std::u16string_view connection);

// The line under the list.
std::u16string ReportTotalLine(std::uint64_t flow, std::uint64_t online);

// The start of the next local day or calendar month after the one holding t.
std::int64_t NextLocalDay(std::int64_t t);
std::int64_t NextLocalMonth(std::int64_t t);
// The local midnight of the 1st of the month holding t.
std::int64_t LocalMonthStart(std::int64_t t);

// One fill of the list: turns records, in ascending start order, into rows
// (one per session, or summed per local day or calendar month) and keeps the
// totals of everything fed.
class CReportRows {
 public:
  explicit CReportRows(int mode) : mode_(mode) {}

  // A record inside the range, with the connection name its row shows.
  void Feed(const HistoryRecord& record, std::u16string_view connection);
  // Emits the pending sum; the rows are complete afterwards.
  void Flush();

  const std::vector<ReportRow>& Rows() const { return rows_; }
  // The rows handed over whole once the fill is done (a year of sessions
  // is tens of thousands of them); Rows() is empty afterwards.
  std::vector<ReportRow> TakeRows() { return std::move(rows_); }
  std::uint64_t TotalFlow() const { return totalFlow_; }
  std::uint64_t TotalTime() const { return totalTime_; }

 private:
  void EmitPending();

  int mode_;
  std::vector<ReportRow> rows_;
  std::uint64_t totalFlow_ = 0;
  std::uint64_t totalTime_ = 0;
  // The bucket being summed.
  bool pending_ = false;
  std::int64_t bucketStart_ = 0;
  std::int64_t bucketEnd_ = 0;
  std::uint64_t received_ = 0;
  std::uint64_t sent_ = 0;
  std::uint64_t online_ = 0;
  std::u16string connection_;
};
