// The report command's chart: the days (or with -m the billing periods) of
// the report's subject drawn as the report dialog draws them, into a PNG.
#pragma once

#include <cstdint>
#include <string>

#include "history/HistoryChart.h"
#include "history/cli/ReportOptions.h"

class ReportDevice;

// The chart of the options' subject: days of the range (by default this
// billing period), or billing periods of the whole history with -m.
bool MakeReportChart(const ReportDevice& device, const ReportOptions& options, std::int64_t now,
                     HistoryChart& chart, std::string& error);

// Draws the chart 360 pixels high and as wide as its bars need (at least
// 480) into a PNG at a host path.
bool WriteReportChartPng(const ReportDevice& device, const ReportOptions& options, std::int64_t now,
                         const std::string& hostPath, std::string& error);
