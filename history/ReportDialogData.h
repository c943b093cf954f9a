// What the report dialog's CSV export and chart are made of: the dialog's
// own sessions (same subject, range and source as its list), as raw figures
// summed per row the way the list sums them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/HistoryChart.h"
#include "history/ReportBuckets.h"

class CDataCenter;

struct ReportDialogQuery {
  int subjectKind = 0;  // 1 connection, 2 plan
  std::u16string subjectName;
  int mode = 3;         // 1 per day, 2 per month, 3 per session
  std::int64_t start = 0;  // both included
  std::int64_t end = 0;
};

// The rows of the list as raw figures, with the connection each row shows
// (the subject's name for a connection; for a plan the session's connection
// per session and none per day or month).
struct ReportDialogRows {
  std::vector<ReportBucket> rows;
  std::vector<std::u16string> connections;  // one per row
};
ReportDialogRows ReadReportDialogRows(CDataCenter* model, const ReportDialogQuery& query);

// The chart of the range: a bar per day (per calendar month in month mode),
// empty days included; for a plan its allowance (per day, the day's share
// of the billing period's).
HistoryChart ReportDialogChart(CDataCenter* model, const ReportDialogQuery& query, std::u16string_view title);
