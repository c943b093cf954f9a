// Value formatting: byte counts, second counts, times, speeds and addresses
// turned into the short texts the pages, reports and Today item show.
//
// Every function writes into a caller buffer of `capacity` characters
// (always zero-terminated when capacity > 0, cut to fit) and returns the
// length of the full text, as snprintf does. Nothing allocates; the
// ValueText overloads hand back a small fixed buffer by value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/Time.h"

// Room for the longest figure any function below prints.
constexpr std::size_t kValueTextCapacity = 64;

struct ValueText {
  char16_t text[kValueTextCapacity] = {};
  std::size_t length = 0;
  std::u16string_view View() const { return std::u16string_view(text, length); }
};

// Traffic. Modes: 0 or any unlisted letter = automatic; 'g', 'm', 'k', 'b'
// pick one unit; 'G', 'M', 'K', 'B' list every non-zero part. Counts above
// 32 bits print whole rather than wrapping.
std::size_t FormatTraffic(std::uint64_t bytes, char16_t mode, char16_t* out, std::size_t capacity);
ValueText FormatTraffic(std::uint64_t bytes, char16_t mode);

// Duration. Modes: 'H', 'M', 'S' and any unlisted letter (days) print words;
// 'd', 'h', 'm', 's' print a clock.
std::size_t FormatDuration(std::uint64_t seconds, char16_t mode, char16_t* out, std::size_t capacity);
ValueText FormatDuration(std::uint64_t seconds, char16_t mode);

// The mode a template's unit word selects ("GB", "MB", "KB", "B"; "天",
// "小时", "分钟", "秒"); an empty or unknown word gives 'g' and 'H'.
char16_t TrafficModeForUnit(std::u16string_view unitWord);
char16_t DurationModeForUnit(std::u16string_view unitWord);

// The style word that asks for the long date forms.
constexpr std::u16string_view kLongTimeStyle = u"长时间";

// Time of day, or date and time with the long style; fields space-padded.
std::size_t FormatDateTime(const plat::SystemTime& local, std::u16string_view style, char16_t* out,
                           std::size_t capacity);
ValueText FormatDateTime(const plat::SystemTime& local, std::u16string_view style);

// Calendar date: month and day, with the year in the long style.
std::size_t FormatDate(const plat::SystemTime& local, std::u16string_view style, char16_t* out,
                       std::size_t capacity);
ValueText FormatDate(const plat::SystemTime& local, std::u16string_view style);

// Speed in bytes per second: "b/s", "k/s" or "m/s".
std::size_t FormatSpeed(std::uint32_t bytesPerSecond, char16_t* out, std::size_t capacity);
ValueText FormatSpeed(std::uint32_t bytesPerSecond);

// IPv4 address as stored: the first byte in memory prints first.
std::size_t FormatIpAddress(std::uint32_t address, char16_t* out, std::size_t capacity);
ValueText FormatIpAddress(std::uint32_t address);

// A share in per cent with one decimal and a per cent sign.
std::size_t FormatPercent(double percent, char16_t* out, std::size_t capacity);
ValueText FormatPercent(double percent);

// Money with two decimals followed by the unit's name ("30.24元").
std::size_t FormatMoney(double amount, std::u16string_view unitName, char16_t* out,
                        std::size_t capacity);
ValueText FormatMoney(double amount, std::u16string_view unitName);

// A whole amount followed by the unit's name ("20MB", "10小时").
std::size_t FormatAmount(std::int32_t amount, std::u16string_view unitName, char16_t* out,
                         std::size_t capacity);
ValueText FormatAmount(std::int32_t amount, std::u16string_view unitName);
