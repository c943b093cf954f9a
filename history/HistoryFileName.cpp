/*
 * Maps a connection name to its history file name and back. HistoryFileName escapes unsafe code
 * units as "%" plus four hex digits, shortens an over-long result with a digest of the whole name,
 * then appends ".hst". ConnectionOfHistoryFile strips the extension and undoes the escapes.
 */
#include "history/HistoryFileName.h"

#include <cstdint>

#include "platform/base/Format.h"
#include "platform/base/Text.h"

namespace {

// Longest host file name most file systems take, in UTF-8 bytes.
constexpr std::size_t kMaxHostName = 255;

bool IsHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

bool LooksEscaped(std::u16string_view s, std::size_t percent) {
  // True only when four more code units follow the '%' and all are hex digits: "%00e9" qualifies,
  // but "%00" at the end of the name does not.
  if (percent + 4 >= s.size()) return false;
  for (std::size_t i = 1; i <= 4; ++i)
    if (!IsHex(s[percent + i])) return false;
  return true;
}

bool IsHighHalf(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowHalf(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::u16string Escape(char16_t c) { return plat::Format(u"%%%04X", static_cast<unsigned>(c)); }

}  // namespace

std::u16string HistoryFileName(std::u16string_view name) {
  std::u16string out;
  out.reserve(name.size() + 4);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    // A well-formed surrogate pair is copied whole; only a half without its partner is escaped.
    if (IsHighHalf(c) && i + 1 < name.size() && IsLowHalf(name[i + 1])) {
      out += c;
      out += name[++i];
      continue;
    }
    // A '%' is escaped only before four hex digits: "a%1234" becomes "a%00251234", which decodes
    // back to "a%1234".
    const bool unsafe = c == u'\\' || c == u'/' || c < 0x20 || c == 0x7F || IsHighHalf(c) || IsLowHalf(c) ||
                        (c == u'%' && LooksEscaped(name, i));
    if (unsafe)
      out += Escape(c);
    else
      out += c;
  }
  // A name too long for the host keeps its beginning and gains a digest of
  // the whole, so that two long names sharing a beginning stay apart.
  if (plat::WideToUtf8(out).size() + 4 > kMaxHostName) {
    // A 64-bit multiply-xor hash over the unescaped name's code units, written as '~' and sixteen
    // hex digits.
    std::uint64_t hash = 1469598103934665603ull;
    for (char16_t c : name) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
    const std::u16string digest = plat::Format(u"~%08X%08X", static_cast<unsigned>(hash >> 32),
                                               static_cast<unsigned>(hash & 0xFFFFFFFFu));
    // Drops code units from the end until the beginning, the digest and the extension fit in 255
    // UTF-8 bytes. A high half left bare by the cut goes too, so no lone half remains.
    while (!out.empty() && plat::WideToUtf8(out).size() + digest.size() + 4 > kMaxHostName) {
      out.pop_back();
      if (!out.empty() && IsHighHalf(out.back())) out.pop_back();
    }
    out += digest;
  }
  return out + u".hst";
}

bool ConnectionOfHistoryFile(std::u16string_view fileName, std::u16string& connection) {
  constexpr std::u16string_view kExtension = u".hst";
  // The extension is matched without regard to case.
  if (fileName.size() < kExtension.size() ||
      !plat::EqualsNoCase(fileName.substr(fileName.size() - kExtension.size()), kExtension))
    return false;
  const std::u16string_view name = fileName.substr(0, fileName.size() - kExtension.size());
  connection.clear();
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == u'%' && LooksEscaped(name, i)) {
      unsigned value = 0;
      for (std::size_t k = 1; k <= 4; ++k) {
        const char16_t c = name[i + k];
        // Digits count directly, and letters are folded to lower case by OR 0x20: "%002F" gives
        // 0x2F, a '/'.
        value = value * 16 + (c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
      }
      connection += static_cast<char16_t>(value);
      i += 4;
      continue;
    }
    connection += name[i];
  }
  return true;
}
