/*
 * Builds the exported report and writes it out. ReportExportText lays out the subject, the range,
 * a column header and one tab-separated line per row between rules of "=", then the total line;
 * ReportExportBytes turns that text into the file's bytes; WriteReportExport saves them through
 * the platform's whole-file save. When the chosen path cannot be created as a file,
 * WriteReportExport retries with the default file name inside it.
 */
#include "history/CReportExport.h"

#include "platform/base/Format.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"
#include "platform/fs/SafeSave.h"

namespace {

const std::u16string kRule(68, u'=');

std::u16string LocalStamp(std::int64_t t) {
  plat::SystemTime st;
  // A moment the calendar cannot hold prints as a default SystemTime rather than failing the
  // export.
  if (!plat::TimeToLocal(t, st)) st = plat::SystemTime();
  return plat::Format(u"%02d/%02d/%04d %02d:%02d:%02d", st.month, st.day, st.year, st.hour, st.minute, st.second);
}

}  // namespace

std::u16string ReportExportText(const ReportExportHeader& header, const std::vector<ReportRow>& rows,
                                std::u16string_view totalLine) {
  std::u16string text;
  text += plat::Format(header.subjectKind == kReportPlan ? u"资费：%s\r\n\r\n" : u"连接：%s\r\n\r\n",
                       header.subjectName);
  text += u"开始时间：" + LocalStamp(header.rangeStart) + u"\r\n";
  text += u"结束时间：" + LocalStamp(header.rangeEnd) + u"\r\n\r\n";
  text += kRule + u"\r\n";
  text += u"时间\t\t\t时长\t\t流量\t发送\t接收\t连接\r\n";
  text += kRule + u"\r\n";
  for (const ReportRow& row : rows) {
    // The six cells go in list order; the extra tab after the duration keeps the flow column under
    // its header, which has two tabs at the same place.
    const auto& c = row.cells;
    text += plat::Format(u"%s\t%s\t\t%s\t%s\t%s\t%s\r\n", c[0], c[1], c[2], c[3], c[4], c[5]);
  }
  text += kRule + u"\r\n\r\n";
  text += totalLine;
  return text;
}

std::string ReportExportBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(2 + text.size() * 2);
  bytes += '\xFF';
  bytes += '\xFE';
  for (char16_t c : text) {
    // For example, u'A' (0x0041) goes out as 0x41 then 0x00.
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

ReportExportResult WriteReportExport(std::u16string_view chosen, std::u16string_view text,
                                     std::u16string& written) {
  written = std::u16string(chosen);
  const std::string bytes = ReportExportBytes(text);
  // Written beside the file and renamed over it: a failed export leaves an
  // older export of that name whole. An empty path would name the root
  // folder's parent; go straight to the default name in the root.
  plat::SaveOutcome outcome = plat::SaveOutcome::NotCreated;
  if (!chosen.empty()) outcome = plat::SaveFileWholeOutcome(written, bytes);
  if (outcome == plat::SaveOutcome::NotCreated) {
    // When "\Temp" gives NotCreated, the second try is "\Temp\GPRS List.txt"; a path already
    // ending in "\" or "/" gets no second separator.
    if (written.empty() || (written.back() != u'\\' && written.back() != u'/')) written += u'\\';
    written += kReportExportFileName;
    outcome = plat::SaveFileWholeOutcome(written, bytes);
    if (outcome == plat::SaveOutcome::NotCreated) return kExportCannotOpen;
  }
  // Only Saved counts as written; any other outcome after the file was created reports a partial
  // write, and `written` keeps the last path tried for the message.
  return outcome == plat::SaveOutcome::Saved ? kExportWritten : kExportWriteFailed;
}
