/*
 * Turns text and integers into CSV fields and records. CsvField quotes a field only when it must,
 * CsvRecord appends fields with a comma before each one but the first, and Line adds the CR LF.
 * CsvHeader builds a header record from plain names.
 */
#include "history/ReportCsv.h"

#include "platform/base/Text.h"

std::string CsvField(std::string_view text) {
  // Empty text is never quoted and comes out as an empty field; a"b comes out as "a""b".
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvField(std::u16string_view text) { return CsvField(plat::WideToUtf8(text)); }

void CsvRecord::Separate() {
  if (!first_) line_ += ',';
  first_ = false;
}

CsvRecord& CsvRecord::Text(std::string_view text) {
  Separate();
  line_ += CsvField(text);
  return *this;
}

CsvRecord& CsvRecord::Text(std::u16string_view text) { return Text(plat::WideToUtf8(text)); }

CsvRecord& CsvRecord::Int(std::int64_t value) {
  Separate();
  line_ += std::to_string(value);
  return *this;
}

CsvRecord& CsvRecord::UInt(std::uint64_t value) {
  Separate();
  line_ += std::to_string(value);
  return *this;
}

std::string CsvHeader(const std::vector<std::string_view>& names) {
  CsvRecord r;
  for (std::string_view n : names) r.Text(n);
  return r.Line();
}
