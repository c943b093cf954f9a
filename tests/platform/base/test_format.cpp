/*
 * Checks plat::Format, a printf-style formatter over UTF-16 that takes typed arguments, and
 * FormatInto, which writes into a fixed buffer. Table cases compare each result with the expected
 * text after conversion to UTF-8, so a mismatch prints readably. Besides the usual conversions,
 * flags, width and precision, the cases cover several rules: mismatched, missing or extra
 * arguments are coerced or ignored, unknown or cut-off directives are copied literally, and huge
 * widths and precisions are capped. Precision never splits a surrogate pair, and FormatInto
 * truncates to fit while returning the full length.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/base/Format.h"
#include "platform/base/Text.h"

namespace {

using plat::Format;

std::string U8(const std::u16string& s) { return plat::WideToUtf8(s); }

TEST(Format, TableOfFormatsAndArguments) {
  // 80 units, so that %.50s must cut a string longer than its precision.
  const std::u16string longName(80, u'名');
  struct Case {
    std::u16string got;
    std::u16string want;
  } cases[] = {
      {Format(u"%s", u"流量"), u"流量"},
      {Format(u"[%d]", -42), u"[-42]"},
      {Format(u"%ld", 2147483647L), u"2147483647"},
      {Format(u"%u", 4000000000u), u"4000000000"},
      {Format(u"%x/%X", 0xBEEFu, 0xBEEFu), u"beef/BEEF"},
      {Format(u"%c%c", u'流', u'A'), u"流A"},
      {Format(u"100%%"), u"100%"},
      {Format(u"%5d|%-5d|%05d", 42, 42, -42), u"   42|42   |-0042"},
      {Format(u"%02ld:%02ld", 7L, 35L), u"07:35"},
      {Format(u"%2d", 5), u" 5"},
      {Format(u"%2d", 123), u"123"},
      {Format(u"%.2f", 3.14159), u"3.14"},
      {Format(u"%.2f", 0.005), u"0.01"},
      {Format(u"%.1f%%", 87.25), u"87.2%"},
      {Format(u"%.1f%%", 99.96), u"100.0%"},
      {Format(u"%8.2f|%-8.1f|", 12.5, 1.0), u"   12.50|1.0     |"},
      {Format(u"%f", 1.5), u"1.500000"},
      {Format(u"%.50s", longName), longName.substr(0, 50)},
      {Format(u"%.50s", u"short"), u"short"},
      {Format(u"%.3s|%6s|%-6s|", u"abcdef", u"ab", u"ab"), u"abc|    ab|ab    |"},
      {Format(u"%*d|%-*d|%.*s", 4, 7, 3, 7, 2, u"xyz"), u"   7|7  |xy"},
      {Format(u"%+d % d %+d", 5, 5, -5), u"+5  5 -5"},
      {Format(u"%.3d|%.0d|", 7, 0), u"007||"},
      {Format(u"%#x|%#o", 255u, 8u), u"0xff|010"},
      {Format(u"%lld %I64d %I64u", -9000000000LL, INT64_MIN, UINT64_MAX),
       u"-9000000000 -9223372036854775808 18446744073709551615"},
      {Format(u"%llx", -1LL), u"ffffffffffffffff"},
      // A negative 32-bit number read as unsigned shows its 32-bit pattern.
      {Format(u"%x %u", -1, -2), u"ffffffff 4294967294"},
      {Format(u"%hd %lu %zu", 3, 4ul, static_cast<std::size_t>(5)), u"3 4 5"},
      {Format(u"流量 %s %d MB", std::u16string(u"本月"), 12), u"流量 本月 12 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(c.got), U8(c.want));
}

TEST(Format, MismatchedOrMissingArgumentsNeverCrash) {
  struct Case {
    std::u16string got;
    std::u16string want;
  } cases[] = {
      {Format(u"%d and %s"), u" and "},                     // missing: nothing
      {Format(u"%d,%d", 1), u"1,"},
      {Format(u"%s", 42), u"42"},                          // number as text
      {Format(u"%d", u"text"), u"text"},                   // text as number stays text
      {Format(u"%5d|", u"ab"), u"   ab|"},
      {Format(u"%d", 2.9), u"2"},                          // real truncated
      {Format(u"%d", 4294967295u), u"4294967295"},         // never wrapped negative
      {Format(u"%.2f", 3), u"3.00"},                       // integer as real
      {Format(u"%c", 65), u"A"},
      {Format(u"%d", u'A'), u"65"},
      {Format(u"%s", static_cast<const char16_t*>(nullptr)), u""},
      {Format(u"%d", 1e300), u"9223372036854775807"},
      {Format(u"%d", true), u"1"},
      {Format(u"%.2f", u"n/a"), u"n/a"},
      {Format(u"%s", 1.5), u"1.5"},
      {Format(u"%*d", u"x", 5), u"5"},                       // a width that is text is 0
      {Format(u"%-*d|", -3, 1), u"1  |"},                   // a negative width aligns left
      {Format(u"a", 1, 2, 3), u"a"},                         // extra arguments ignored
  };
  for (const Case& c : cases) EXPECT_EQ(U8(c.got), U8(c.want));
}

TEST(Format, OddFormatsAreCopiedAsWritten) {
  EXPECT_EQ(U8(Format(u"50%")), "50%");
  EXPECT_EQ(U8(Format(u"%l")), "%l");
  EXPECT_EQ(U8(Format(u"%y %d", 3)), "%y 3");  // unknown: no argument used
  EXPECT_EQ(U8(Format(u"%.")), "%.");
  EXPECT_EQ(U8(Format(u"")), "");
  // A wild width is bounded instead of allocating without limit.
  EXPECT_LE(Format(u"%*d", 2000000000, 1).size(), 4096u);
  EXPECT_LE(Format(u"%.999999999f", 1.0).size(), 200u);
  // A width too large for 64 bits still yields exactly 4096 units, the cap.
  EXPECT_EQ(Format(u"%99999999999999999999d", 1).size(), 4096u);
}

// Every short format made of conversion pieces, cut anywhere, with too few
// and mismatched arguments: nothing may read past the format or the
// arguments (the sanitizers watch).
TEST(Format, EveryShortFormatIsSafe) {
  // 19 pieces give 19^4 = 130321 four-character formats, each formatted with mixed arguments, one
  // real, and none.
  const std::u16string pieces = u"%-0+ #*.5lhI64dsxcf";
  std::u16string f(4, u' ');
  std::size_t total = 0;
  for (char16_t a : pieces)
    for (char16_t b : pieces)
      for (char16_t c : pieces)
        for (char16_t d : pieces) {
          f[0] = a, f[1] = b, f[2] = c, f[3] = d;
          total += Format(f, u"t", -3).size();
          total += Format(f, 2.5).size();
          total += Format(f).size();
        }
  // This only confirms that the loop produced output; the point is that no call faults.
  EXPECT_GT(total, 0u);
}

TEST(Format, PrecisionNeverSplitsASurrogatePair) {
  // 'a', a two-unit surrogate pair, then 'b'. A precision of 2 would end inside the pair, so only
  // "a" is kept; 3 takes the whole pair.
  EXPECT_EQ(U8(Format(u"%.2s", u"a\U0001F4F6b")), "a");
  EXPECT_EQ(U8(Format(u"%.3s", u"a\U0001F4F6b")), "a\xF0\x9F\x93\xB6");
}

TEST(FormatInto, CutsToFitAndReportsTheFullLength) {
  char16_t buf[8];
  // The returned length excludes the terminator.
  EXPECT_EQ(plat::FormatInto(buf, 8, u"%d MB", 12), 5u);
  EXPECT_EQ(std::u16string(buf), u"12 MB");
  // Size 4 holds three characters plus the zero, while the return is still the full length, 6.
  EXPECT_EQ(plat::FormatInto(buf, 4, u"%s", u"abcdef"), 6u);
  EXPECT_EQ(std::u16string(buf), u"abc");
  buf[0] = u'z';
  EXPECT_EQ(plat::FormatInto(buf, 0, u"%s", u"abc"), 3u);
  EXPECT_EQ(buf[0], u'z');  // nothing written into no room
  // A null buffer with size 0 is accepted and only measures.
  EXPECT_EQ(plat::FormatInto(nullptr, 0, u"%s", u"abc"), 3u);
  // Size 1 has room for nothing but the terminator.
  EXPECT_EQ(plat::FormatInto(buf, 1, u"%s", u"abc"), 3u);
  EXPECT_EQ(buf[0], 0);
}

}  // namespace
