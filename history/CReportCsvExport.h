// The report dialog's "导出CSV": the rows of the list as CSV (RFC 4180,
// UTF-8): each row's texts as the list shows them, then its raw figures
// (bytes and seconds as whole numbers, the start as ISO 8601 and as Unix
// time), so that a spreadsheet reads both.
#pragma once

#include <string>
#include <string_view>

#include "history/CReportExport.h"
#include "history/ReportDialogData.h"

// The file's text: a header record and a record per row.
std::string ReportCsvText(const ReportDialogRows& rows, int mode);

// The file name used inside a chosen folder.
constexpr std::u16string_view kReportCsvFileName = u"GPRS List.csv";

// Creates `chosen` as a file, else "GPRS List.csv" inside it, as the text
// export does; `written` receives the path tried last.
ReportExportResult WriteReportCsv(std::u16string_view chosen, const std::string& text, std::u16string& written);
