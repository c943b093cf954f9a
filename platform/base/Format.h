// One printf-style formatter for wide text. The argument list is typed, so a
// conversion that does not match its argument, or an argument that is missing,
// can never read stray memory: it prints what a careful reader would expect
// (a number converted, a missing argument as nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat {

// One argument of a format call.
class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Real, Text, Char };

  template <class T>
    requires(std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char16_t>)
  FormatArg(T v) : kind_(Kind::Signed), i_(static_cast<std::int64_t>(v)) {}
  template <class T>
    requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, char16_t> &&
             !std::is_same_v<T, bool>)
  FormatArg(T v) : kind_(Kind::Unsigned), u_(static_cast<std::uint64_t>(v)) {}
  FormatArg(bool v) : kind_(Kind::Signed), i_(v ? 1 : 0) {}
  FormatArg(double v) : kind_(Kind::Real), d_(v) {}
  FormatArg(float v) : kind_(Kind::Real), d_(v) {}
  FormatArg(char16_t c) : kind_(Kind::Char), u_(c) {}
  FormatArg(const char16_t* s) : kind_(Kind::Text), s_(s ? std::u16string_view(s) : std::u16string_view()) {}
  FormatArg(std::u16string_view s) : kind_(Kind::Text), s_(s) {}
  FormatArg(const std::u16string& s) : kind_(Kind::Text), s_(s) {}

  Kind kind() const { return kind_; }
  std::int64_t AsSigned() const;
  std::uint64_t AsUnsigned() const;
  double AsReal() const;
  std::u16string_view AsText() const { return kind_ == Kind::Text ? s_ : std::u16string_view(); }

 private:
  Kind kind_;
  union {
    std::int64_t i_;
    std::uint64_t u_;
    double d_;
  };
  std::u16string_view s_;
};

// Conversions: %s %c %d %i %ld %lld %u %lu %x %X %lx %f %.Nf %%, with flags
// '-', '0', '+', ' ', a width and a precision (both may be '*'); "%.50s" cuts
// the text to 50 characters. An unknown conversion is copied as written.
std::u16string FormatV(std::u16string_view format, std::initializer_list<FormatArg> args);

template <class... A>
std::u16string Format(std::u16string_view format, const A&... args) {
  return FormatV(format, {FormatArg(args)...});
}

// Into a caller buffer of `capacity` characters, always zero-terminated when
// capacity > 0 and cut to fit. Returns the full length the text would have
// (like snprintf), so a caller can tell that it was cut.
std::size_t FormatIntoV(char16_t* buffer, std::size_t capacity, std::u16string_view format,
                        std::initializer_list<FormatArg> args);

template <class... A>
std::size_t FormatInto(char16_t* buffer, std::size_t capacity, std::u16string_view format,
                       const A&... args) {
  return FormatIntoV(buffer, capacity, format, {FormatArg(args)...});
}

}  // namespace plat
