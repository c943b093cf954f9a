// The three outputs of bytrove-report, each from the same worked-out result:
// an aligned table with the program's labels and unit formatting, JSON
// (schema "bytrove-report" version 1, described in bytrove-report(1)) and
// CSV (RFC 4180, UTF-8). All text is UTF-8.
#pragma once

#include <string>

#include "history/ReportIsoTime.h"
#include "history/cli/ReportQuery.h"

constexpr int kReportJsonVersion = 1;

std::string ReportTable(const ReportResult& result);
std::string ReportJson(const ReportResult& result);
std::string ReportCsv(const ReportResult& result);
