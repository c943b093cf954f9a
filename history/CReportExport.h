// The report as a text file: the text itself (subject, range, a header, one
// line per row, the total line) and writing it as UTF-16 little-endian with
// a byte-order mark, to the chosen path or to "GPRS List.txt" inside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/CReportRows.h"

struct ReportExportHeader {
  int subjectKind = kReportConnection;
  std::u16string subjectName;
  std::int64_t rangeStart = 0;
  std::int64_t rangeEnd = 0;
};

// The file's text, without the byte-order mark.
std::u16string ReportExportText(const ReportExportHeader& header, const std::vector<ReportRow>& rows,
                                std::u16string_view totalLine);

// The text as the file's bytes: the mark FF FE, then each character low
// byte first.
std::string ReportExportBytes(std::u16string_view text);

enum ReportExportResult {
  kExportWritten = 0,
  kExportCannotOpen = 1,  // neither the path nor the default name could be created
  kExportWriteFailed = 2,  // created, but not every byte reached the file
};

// Creates `chosen` as a file, else "GPRS List.txt" inside it (a backslash
// put between unless the path ends in one), overwriting what is there.
// `written` receives the path tried last.
ReportExportResult WriteReportExport(std::u16string_view chosen, std::u16string_view text,
                                     std::u16string& written);

// The file name used inside a chosen folder.
constexpr std::u16string_view kReportExportFileName = u"GPRS List.txt";
