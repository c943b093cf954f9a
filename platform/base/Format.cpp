// The printf-style formatter. The format is parsed here, never handed to the
// C library with the caller's arguments; only a double's digits come from
// snprintf, with a format this file builds itself.
#include "platform/base/Format.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace plat {

// Reads any numeric kind as signed 64-bit: unsigned and char values are cast bit for bit, a real
// is truncated toward zero, and text gives 0.
std::int64_t FormatArg::AsSigned() const {
  switch (kind_) {
    case Kind::Signed:
      return i_;
    case Kind::Unsigned:
    case Kind::Char:
      return static_cast<std::int64_t>(u_);
    case Kind::Real:
      if (std::isnan(d_)) return 0;
      // 9.2233720368547758e18 is 2^63, just past the int64 range, so reals at or beyond either end
      // saturate instead of being cast; NaN reads as 0.
      if (d_ >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
      if (d_ <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(d_);
    case Kind::Text:
      break;
  }
  return 0;
}

std::uint64_t FormatArg::AsUnsigned() const {
  switch (kind_) {
    case Kind::Signed:
      return static_cast<std::uint64_t>(i_);
    case Kind::Unsigned:
    case Kind::Char:
      return u_;
    case Kind::Real:
      // A negative or NaN real reads as 0; 1.8446744073709552e19 is 2^64, so larger reals saturate
      // at the maximum.
      if (std::isnan(d_) || d_ <= 0) return 0;
      if (d_ >= 1.8446744073709552e19) return std::numeric_limits<std::uint64_t>::max();
      return static_cast<std::uint64_t>(d_);
    case Kind::Text:
      break;
  }
  return 0;
}

double FormatArg::AsReal() const {
  switch (kind_) {
    case Kind::Signed:
      return static_cast<double>(i_);
    case Kind::Unsigned:
    case Kind::Char:
      return static_cast<double>(u_);
    case Kind::Real:
      return d_;
    case Kind::Text:
      break;
  }
  return 0;
}

namespace {

// Widths and precisions beyond this are taken as this: a '*' fed a wild
// number must not ask for gigabytes.
constexpr int kMaxWidth = 4096;

// The flags, width, precision and size read from one conversion; a precision of -1 means none was
// given.
struct Spec {
  bool left = false;
  bool zero = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  int width = 0;
  int precision = -1;
  bool wide64 = false;  // ll, I64, j: a 64-bit conversion
};

// Walks the format once, copying plain characters to out_ and handing each '%' to Conversion,
// which takes arguments from the list in order through Next.
class Formatter {
 public:
  Formatter(std::u16string_view format, std::initializer_list<FormatArg> args)
      : f_(format), args_(args.begin()), count_(args.size()) {}

  std::u16string Run() {
    std::size_t i = 0;
    while (i < f_.size()) {
      const char16_t c = f_[i];
      if (c != u'%') {
        out_.push_back(c);
        ++i;
        continue;
      }
      i = Conversion(i);
    }
    return std::move(out_);
  }

 private:
  // Past the last argument this yields null, and every conversion then prints nothing, so a short
  // list never reads beyond its end.
  const FormatArg* Next() { return next_ < count_ ? &args_[next_++] : nullptr; }

  // Reads a number or '*' at i; clamps to kMaxWidth.
  int ReadNumber(std::size_t& i, bool& star) {
    star = false;
    if (i < f_.size() && f_[i] == u'*') {
      ++i;
      star = true;
      const FormatArg* a = Next();
      // A missing '*' argument counts as 0; a negative value is kept so the caller can treat it as
      // the '-' flag or as no precision.
      const std::int64_t v = a ? a->AsSigned() : 0;
      if (v > kMaxWidth) return kMaxWidth;
      if (v < -kMaxWidth) return -kMaxWidth;
      return static_cast<int>(v);
    }
    int v = 0;
    while (i < f_.size() && f_[i] >= u'0' && f_[i] <= u'9') {
      // Digits past the limit are still consumed but no longer added: "%99999d" stops growing at
      // 9999, is clamped to 4096 and still ends at 'd'.
      if (v < kMaxWidth) v = v * 10 + (f_[i] - u'0');
      ++i;
    }
    return v > kMaxWidth ? kMaxWidth : v;
  }

  // Formats the conversion starting at the '%' at `start`; returns the index
  // after it.
  std::size_t Conversion(std::size_t start) {
    std::size_t i = start + 1;
    Spec s;
    for (; i < f_.size(); ++i) {
      const char16_t c = f_[i];
      if (c == u'-') s.left = true;
      else if (c == u'0') s.zero = true;
      else if (c == u'+') s.plus = true;
      else if (c == u' ') s.space = true;
      else if (c == u'#') s.alt = true;
      else break;
    }
    bool star = false;
    s.width = ReadNumber(i, star);
    if (s.width < 0) {
      s.left = true;
      s.width = -s.width;
    }
    if (i < f_.size() && f_[i] == u'.') {
      ++i;
      s.precision = ReadNumber(i, star);
      if (s.precision < 0) s.precision = -1;  // a negative '*' means none
    }
    // Length modifiers: only whether the conversion is 64-bit matters.
    while (i < f_.size()) {
      const char16_t c = f_[i];
      // These sizes are skipped and only "ll" marks 64-bit, so "%lx" prints a negative as 32 bits
      // and "%llx" as 64.
      if (c == u'l' || c == u'h' || c == u'L' || c == u'z' || c == u't' || c == u'w') {
        if (c == u'l' && i + 1 < f_.size() && f_[i + 1] == u'l') {
          s.wide64 = true;
          ++i;
        }
        ++i;
      } else if (c == u'j' || c == u'q') {
        s.wide64 = true;
        ++i;
      } else if (c == u'I') {
        if (f_.substr(i + 1, 2) == u"64") {
          s.wide64 = true;
          i += 3;
        } else if (f_.substr(i + 1, 2) == u"32") {
          i += 3;
        } else {
          ++i;
        }
      } else {
        break;
      }
    }
    if (i >= f_.size()) {  // cut short: copied as written
      out_.append(f_.substr(start));
      return f_.size();
    }
    const char16_t conv = f_[i];
    // Every case but '%' takes one argument, even when it then turns out to be null.
    switch (conv) {
      case u'%':
        out_.push_back(u'%');
        break;
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X':
      case u'o':
        Integer(s, conv, Next());
        break;
      case u'c':
      case u'C':
        Character(s, Next());
        break;
      case u's':
      case u'S':
        Text(s, Next());
        break;
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
        Real(s, conv, Next());
        break;
      default:  // unknown: copied as written
        out_.append(f_.substr(start, i + 1 - start));
        break;
    }
    return i + 1;
  }

  // Spaces up to the width on the side away from the justification; a body already as wide is
  // never cut.
  void Pad(std::u16string_view body, const Spec& s) {
    const std::size_t w = static_cast<std::size_t>(s.width);
    const std::size_t fill = body.size() < w ? w - body.size() : 0;
    if (!s.left) out_.append(fill, u' ');
    out_.append(body);
    if (s.left) out_.append(fill, u' ');
  }

  // An argument of the wrong kind: text stays text, anything else becomes
  // the number a reader would expect.
  void Text(const Spec& s, const FormatArg* a) {
    // A missing argument prints nothing, not even the width padding.
    if (!a) return;
    std::u16string_view t;
    std::u16string tmp;
    switch (a->kind()) {
      case FormatArg::Kind::Text:
        t = a->AsText();
        break;
      case FormatArg::Kind::Char:
        tmp.push_back(static_cast<char16_t>(a->AsUnsigned()));
        t = tmp;
        break;
      // A real under %s prints as %g with default flags and precision, so the width and precision
      // of the %s do not apply.
      case FormatArg::Kind::Real: {
        Spec r;
        Real(r, u'g', a);
        return;
      }
      // Integers keep only the width and '-': "%5s" with 42 gives "   42".
      default: {
        Spec n;
        n.width = s.width;
        n.left = s.left;
        Integer(n, a->kind() == FormatArg::Kind::Unsigned ? u'u' : u'd', a);
        return;
      }
    }
    // Precision counts UTF-16 units: "%.3s" of "abcdef" gives "abc".
    if (s.precision >= 0 && t.size() > static_cast<std::size_t>(s.precision)) {
      std::size_t n = static_cast<std::size_t>(s.precision);
      // Never keep half of a surrogate pair.
      if (n > 0 && t[n - 1] >= 0xD800 && t[n - 1] <= 0xDBFF) --n;
      t = t.substr(0, n);
    }
    Pad(t, s);
  }

  // A number under %c is cut to its low 16 bits and printed as one unit.
  void Character(const Spec& s, const FormatArg* a) {
    if (!a) return;
    // Text under %c prints whole; the precision is dropped so it cannot cut the text.
    if (a->kind() == FormatArg::Kind::Text) {
      Spec t = s;
      t.precision = -1;
      Text(t, a);
      return;
    }
    const char16_t c = static_cast<char16_t>(a->AsUnsigned());
    Pad(std::u16string_view(&c, 1), s);
  }

  // Builds the digits from a magnitude and a sign, adds the sign or radix prefix, then any zero
  // fill, then pads.
  void Integer(const Spec& s, char16_t conv, const FormatArg* a) {
    if (!a) return;
    if (a->kind() == FormatArg::Kind::Text) {
      Spec t = s;
      t.precision = -1;
      Text(t, a);
      return;
    }
    bool negative = false;
    std::uint64_t mag = 0;
    const bool isSigned = conv == u'd' || conv == u'i';
    if (isSigned) {
      if (a->kind() == FormatArg::Kind::Unsigned || a->kind() == FormatArg::Kind::Char) {
        mag = a->AsUnsigned();  // the value as it is, never wrapped negative
      } else {
        const std::int64_t v = a->AsSigned();
        negative = v < 0;
        // Negating in unsigned arithmetic keeps INT64_MIN in range: its magnitude
        // 9223372036854775808 fits only in uint64.
        mag = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      }
    } else if (a->kind() == FormatArg::Kind::Signed && !s.wide64 && a->AsSigned() < 0 &&
               a->AsSigned() >= std::numeric_limits<std::int32_t>::min()) {
      // A negative 32-bit number read as unsigned is its 32-bit pattern,
      // as the device's 32-bit int and long would print it.
      mag = static_cast<std::uint32_t>(static_cast<std::int32_t>(a->AsSigned()));
    } else {
      // A negative Signed here gives its 64-bit pattern: -1 under "%llx" prints ffffffffffffffff,
      // while "%x" takes the branch above and prints ffffffff.
      mag = a->AsUnsigned();
    }

    const unsigned base = (conv == u'x' || conv == u'X') ? 16 : conv == u'o' ? 8 : 10;
    const char16_t* digitsOf = conv == u'X' ? u"0123456789ABCDEF" : u"0123456789abcdef";
    char16_t tmp[64];
    int n = 0;
    // Digits come least significant first and a zero value yields none: 0 prints "0" through the
    // default minimum of 1, but nothing under "%.0d".
    for (std::uint64_t v = mag; v != 0; v /= base) tmp[n++] = digitsOf[v % base];
    std::u16string digits;
    const int minDigits = s.precision >= 0 ? s.precision : 1;
    if (n < minDigits) digits.append(static_cast<std::size_t>(minDigits - n), u'0');
    while (n > 0) digits.push_back(tmp[--n]);

    std::u16string prefix;
    if (isSigned) {
      if (negative) prefix = u"-";
      else if (s.plus) prefix = u"+";
      else if (s.space) prefix = u" ";
    } else if (s.alt && mag != 0) {
      if (base == 16) prefix = conv == u'X' ? u"0X" : u"0x";
      else if (base == 8 && digits.front() != u'0') prefix = u"0";
    }
    const std::size_t len = prefix.size() + digits.size();
    // The '0' flag fills between prefix and digits, only without '-' or a precision: "%#06x" of
    // 255 gives "0x00ff".
    if (s.zero && !s.left && s.precision < 0 && len < static_cast<std::size_t>(s.width)) {
      digits.insert(0, static_cast<std::size_t>(s.width) - len, u'0');
    }
    Pad(prefix + digits, s);
  }

  // Builds its own printf format from the flags with '*' width and precision, so snprintf only
  // ever sees that format and one double.
  void Real(const Spec& s, char16_t conv, const FormatArg* a) {
    if (!a) return;
    if (a->kind() == FormatArg::Kind::Text) {
      Spec t = s;
      t.precision = -1;
      Text(t, a);
      return;
    }
    char fmt[32];
    int k = 0;
    fmt[k++] = '%';
    if (s.left) fmt[k++] = '-';
    if (s.zero) fmt[k++] = '0';
    if (s.plus) fmt[k++] = '+';
    if (s.space) fmt[k++] = ' ';
    if (s.alt) fmt[k++] = '#';
    fmt[k++] = '*';
    fmt[k++] = '.';
    fmt[k++] = '*';
    fmt[k++] = static_cast<char>(conv);
    fmt[k] = 0;
    const double v = a->AsReal();
    // No precision means 6; anything above 100 is taken as 100.
    const int precision = s.precision < 0 ? 6 : (s.precision > 100 ? 100 : s.precision);
    // The first call only measures; the second writes into a buffer one longer for the terminator.
    const int need = std::snprintf(nullptr, 0, fmt, s.width, precision, v);
    if (need <= 0) return;
    std::vector<char> buf(static_cast<std::size_t>(need) + 1);
    std::snprintf(buf.data(), buf.size(), fmt, s.width, precision, v);
    for (int j = 0; j < need; ++j) out_.push_back(static_cast<unsigned char>(buf[j]));
  }

  // Views of the caller's format and argument list; both must outlive the Formatter, which FormatV
  // keeps to a single call.
  std::u16string_view f_;
  const FormatArg* args_;
  std::size_t count_;
  std::size_t next_ = 0;
  std::u16string out_;
};

}  // namespace

std::u16string FormatV(std::u16string_view format, std::initializer_list<FormatArg> args) {
  return Formatter(format, args).Run();
}

std::size_t FormatIntoV(char16_t* buffer, std::size_t capacity, std::u16string_view format,
                        std::initializer_list<FormatArg> args) {
  const std::u16string text = FormatV(format, args);
  if (buffer && capacity > 0) {
    // Keeps room for the terminator: capacity 4 and "hello" store "hel" and return 5.
    const std::size_t n = text.size() < capacity ? text.size() : capacity - 1;
    text.copy(buffer, n);
    buffer[n] = 0;
  }
  return text.size();
}

}  // namespace plat
