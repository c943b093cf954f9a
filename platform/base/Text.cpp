// Text conversions and name comparison.
//
// Case folding is ASCII only, on purpose: the names the program compares
// (connections, registry keys, device files) are ASCII or Chinese, and Chinese
// has no letter case. Folding only ASCII keeps every comparison independent
// of the host locale, so the file system and the registry always agree on
// which two names are "the same". Letters fold to lower case, so '_' sorts
// before every letter whichever case the names are written in.
#include "platform/base/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace plat {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// One converter per direction and thread: an iconv descriptor carries shift
// state and must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return cd_;
  }

 private:
  iconv_t cd_;
};

Converter& AnsiDecoder() {
  thread_local Converter c("UTF-16LE", "CP936");
  return c;
}

Converter& AnsiEncoder() {
  thread_local Converter c("CP936", "UTF-16LE");
  return c;
}

bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' ||
         c == 0x3000;
}

}  // namespace

std::u16string Utf8ToWide(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int got = 0;
    while (got < extra && j < n && (p[j] & 0xC0) == 0x80) {
      cp = (cp << 6) | (p[j] & 0x3F);
      ++j, ++got;
    }
    // A cut or overlong sequence, a surrogate or a value past U+10FFFF is
    // one replacement for the bytes read so far.
    if (got < extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      i = (got < extra) ? j : i + 1 + extra;
      continue;
    }
    AppendCodePoint(out, cp);
    i = j;
  }
  return out;
}

std::string WideToUtf8(std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;  // a lone surrogate
    }
    AppendUtf8(out, c);
  }
  return out;
}

bool AnsiToWide(std::string_view ansi, std::u16string& out, std::size_t* lost) {
  out.clear();
  if (lost) *lost = 0;
  Converter& conv = AnsiDecoder();
  if (!conv.ok()) return false;
  iconv_t cd = conv.get();
  std::string in(ansi);
  char* src = in.data();
  std::size_t srcLeft = in.size();
  std::string buf;
  char chunk[1024];
  std::size_t count = 0;
  while (srcLeft > 0) {
    char* dst = chunk;
    std::size_t dstLeft = sizeof chunk;
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    buf.append(chunk, dst - chunk);
    if (r != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ: a byte with no mapping; EINVAL: a character cut at the end.
    buf.push_back(static_cast<char>(0xFD));
    buf.push_back(static_cast<char>(0xFF));
    ++count;
    if (errno == EINVAL) break;
    ++src, --srcLeft;
    conv.get();
  }
  out.resize(buf.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(buf[2 * i]) |
                                   (static_cast<unsigned char>(buf[2 * i + 1]) << 8));
  }
  if (lost) *lost = count;
  return true;
}

bool WideToAnsi(std::u16string_view wide, std::string& out, std::size_t* lost) {
  out.clear();
  if (lost) *lost = 0;
  Converter& conv = AnsiEncoder();
  if (!conv.ok()) return false;
  iconv_t cd = conv.get();
  std::string in;
  in.reserve(wide.size() * 2);
  for (char16_t c : wide) {
    in.push_back(static_cast<char>(c & 0xFF));
    in.push_back(static_cast<char>(c >> 8));
  }
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char chunk[1024];
  std::size_t count = 0;
  while (srcLeft > 0) {
    char* dst = chunk;
    std::size_t dstLeft = sizeof chunk;
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(chunk, dst - chunk);
    if (r != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    out.push_back('?');
    ++count;
    if (errno == EINVAL || srcLeft < 2) break;
    // Skip the whole character: both halves of a surrogate pair.
    const auto unit = [&](std::size_t at) {
      return static_cast<char16_t>(static_cast<unsigned char>(src[at]) |
                                   (static_cast<unsigned char>(src[at + 1]) << 8));
    };
    std::size_t skip = 2;
    const char16_t c = unit(0);
    if (c >= 0xD800 && c <= 0xDBFF && srcLeft >= 4) {
      const char16_t d = unit(2);
      if (d >= 0xDC00 && d <= 0xDFFF) skip = 4;
    }
    src += skip, srcLeft -= skip;
    conv.get();
  }
  if (lost) *lost = count;
  return true;
}

char16_t FoldCase(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = FoldCase(a[i]);
    const char16_t y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::u16string Trim(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

std::size_t WideLength(const char16_t* text) {
  if (!text) return 0;
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace plat
