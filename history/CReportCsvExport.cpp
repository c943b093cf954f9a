/*
 * Builds the CSV text for the report rows and writes it to the path the user chose. When that path
 * cannot be opened, it falls back to a fixed file name inside it.
 */
#include "history/CReportCsvExport.h"

#include "history/CReportRows.h"
#include "history/ReportCsv.h"
#include "history/ReportIsoTime.h"
#include "platform/fs/DeviceFs.h"

std::string ReportCsvText(const ReportDialogRows& rows, int mode) {
  std::string out = CsvHeader({"时间", "时长", "流量", "发送", "接收", "连接", "start", "start_unix", "online",
                               "flow", "sent", "received", "sessions"});
  // rows.connections is indexed in step with rows.rows, so it must hold at least as many entries.
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    const ReportBucket& b = rows.rows[i];
    const std::u16string& connection = rows.connections[i];
    const ReportRow row = MakeReportRow(mode, b.start, b.received, b.sent, b.online, connection);
    CsvRecord rec;
    for (const std::u16string& cell : row.cells) rec.Text(cell);
    rec.Text(IsoTime(b.start)).Int(b.start).UInt(b.online).UInt(b.Flow()).UInt(b.sent).UInt(b.received);
    rec.UInt(b.sessions);
    out += rec.Line();
  }
  return out;
}

namespace {

bool WriteWhole(std::u16string_view path, const std::string& text, bool& created) {
  auto f = plat::File::Open(path, "wb");
  created = f != nullptr;
  if (!f) return false;
  // True only when every byte was written and the flush succeeded; created tells the caller
  // whether the open itself worked.
  return f->Write(text.data(), text.size()) == text.size() && f->Flush();
}

}  // namespace

ReportExportResult WriteReportCsv(std::u16string_view chosen, const std::string& text, std::u16string& written) {
  written = chosen;
  bool created = false;
  if (WriteWhole(written, text, created)) return kExportWritten;
  // The name is appended only when the open failed, so "\Docs" becomes "\Docs\GPRS List.csv". A
  // write that fails after a successful open is reported without a second try.
  if (!created) {
    written = chosen;
    if (written.empty() || (written.back() != u'\\' && written.back() != u'/')) written += u'\\';
    written += kReportCsvFileName;
    if (WriteWhole(written, text, created)) return kExportWritten;
  }
  return created ? kExportWriteFailed : kExportCannotOpen;
}
