// CSV as RFC 4180 has it: fields separated by commas, records ended by CR LF,
// a field quoted when it holds a comma, a quote, CR or LF (or starts or ends
// with a blank), a quote inside doubled. Text is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One field, quoted when it must be.
std::string CsvField(std::string_view text);
std::string CsvField(std::u16string_view text);

// Builds one record field by field.
class CsvRecord {
 public:
  CsvRecord& Text(std::string_view text);
  CsvRecord& Text(std::u16string_view text);
  CsvRecord& Int(std::int64_t value);
  CsvRecord& UInt(std::uint64_t value);
  // The record with its CR LF.
  std::string Line() const { return line_ + "\r\n"; }

 private:
  void Separate();
  std::string line_;
  bool first_ = true;
};

// A header record from names.
std::string CsvHeader(const std::vector<std::string_view>& names);
