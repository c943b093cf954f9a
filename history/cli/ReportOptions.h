// The command line of bytrove-report.
#pragma once

#include <cstdint>
#include <string>

enum class ReportView { kSummary, kSessions, kDays, kMonths, kPlan, kCompare };
enum class ReportFormat { kTable, kJson, kCsv };

struct ReportOptions {
  ReportView view = ReportView::kSummary;
  ReportFormat format = ReportFormat::kTable;
  std::u16string connection;  // -c NAME; empty = every connection
  std::u16string plan;        // --plan NAME; empty = none
  bool hasFrom = false;
  bool hasTo = false;
  std::int64_t from = 0;  // both ends included
  std::int64_t to = 0;
  bool alert = false;
  bool hasNow = false;    // --now: report as if it were then
  std::int64_t now = 0;
  std::string png;        // host path of the chart, empty = none
  bool help = false;
};

// Parses argv; false with a one-line reason. Dates are local: "YYYY-MM-DD"
// (as --to, the end of that day) or "YYYY-MM-DD HH:MM[:SS]" (also with "T").
bool ParseReportOptions(int argc, char** argv, ReportOptions& options, std::string& error);

// A local date or date-time as above; false when it is not one.
bool ParseReportTime(const std::string& text, bool endOfDay, std::int64_t& out);

// The usage text of --help.
const char* ReportUsage();
