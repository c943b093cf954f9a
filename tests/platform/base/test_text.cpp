#include <gtest/gtest.h>

#include "platform/base/Text.h"

namespace {

using plat::Utf8ToWide;
using plat::WideToUtf8;

TEST(Utf8, RoundTripsBmpAndSupplementaryCharacters) {
  const std::string utf8 = "流量 meter \xF0\x9F\x93\xB6";  // U+1F4F6 needs a surrogate pair
  const std::u16string wide = Utf8ToWide(utf8);
  EXPECT_EQ(wide, u"流量 meter \U0001F4F6");
  EXPECT_EQ(WideToUtf8(wide), utf8);
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},               // never a lead byte
      {"a\xE6\xB5", u"a\uFFFD"},                // cut at the end
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong '/'
      {"\xE0\x80\xAF" "x", u"\uFFFDx"},         // overlong, three bytes
      {"\xED\xA0\x80", u"\uFFFD"},              // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},          // past U+10FFFF
      {"\xE6\xB5" "x", u"\uFFFDx"},             // cut before an ASCII byte
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.in), c.out) << c.in;
  EXPECT_EQ(WideToUtf8(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");  // lone surrogate
  EXPECT_EQ(WideToUtf8(std::u16string(1, 0xDC00)), "\xEF\xBF\xBD");
}

TEST(Ansi, ChineseRoundTripsThroughGbk) {
  const std::u16string text = u"本月已用流量：12.5 MB（套餐 30 MB）";
  std::string gbk;
  std::size_t lost = 99;
  ASSERT_TRUE(plat::WideToAnsi(text, gbk, &lost));
  EXPECT_EQ(lost, 0u);
  // "本" is B1 BE in code page 936.
  ASSERT_GE(gbk.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(gbk[0]), 0xB1);
  EXPECT_EQ(static_cast<unsigned char>(gbk[1]), 0xBE);
  std::u16string back;
  ASSERT_TRUE(plat::AnsiToWide(gbk, back, &lost));
  EXPECT_EQ(lost, 0u);
  EXPECT_EQ(back, text);
}

TEST(Ansi, CharactersWithoutEquivalentAreReplacedAndCounted) {
  std::string gbk;
  std::size_t lost = 0;
  // A Korean syllable and an emoji (a surrogate pair, one character) have
  // no place in code page 936; a lone surrogate is not a character at all.
  ASSERT_TRUE(plat::WideToAnsi(u"流\uD55C量\U0001F4F6x\xD800", gbk, &lost));
  EXPECT_EQ(lost, 3u);
  std::u16string back;
  ASSERT_TRUE(plat::AnsiToWide(gbk, back));
  EXPECT_EQ(back, u"流?量?x?");

  // Decoding: a byte that starts no character, and a lead byte cut at the end.
  ASSERT_TRUE(plat::AnsiToWide(std::string("a\xFF" "b\xB1"), back, &lost));
  EXPECT_EQ(lost, 2u);
  EXPECT_EQ(back, u"a\uFFFDb\uFFFD");
}

TEST(Ansi, EmptyAndLongText) {
  std::string gbk = "x";
  std::u16string wide = u"x";
  EXPECT_TRUE(plat::WideToAnsi(u"", gbk));
  EXPECT_TRUE(gbk.empty());
  EXPECT_TRUE(plat::AnsiToWide("", wide));
  EXPECT_TRUE(wide.empty());
  // Longer than the converter's working chunk, so it is converted in pieces.
  std::u16string longText;
  for (int i = 0; i < 3000; ++i) longText += u"流量";
  ASSERT_TRUE(plat::WideToAnsi(longText, gbk));
  EXPECT_EQ(gbk.size(), longText.size() * 2);
  ASSERT_TRUE(plat::AnsiToWide(gbk, wide));
  EXPECT_EQ(wide, longText);
}

TEST(NoCase, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(plat::EqualsNoCase(u"GPRS Connection", u"gprs CONNECTION"));
  EXPECT_TRUE(plat::EqualsNoCase(u"中国移动GPRS", u"中国移动gprs"));
  EXPECT_FALSE(plat::EqualsNoCase(u"Ä", u"ä"));  // not ASCII: left alone
  EXPECT_FALSE(plat::EqualsNoCase(u"abc", u"abcd"));
  EXPECT_EQ(plat::CompareNoCase(u"abc", u"ABD"), -1);
  EXPECT_EQ(plat::CompareNoCase(u"ABD", u"abc"), 1);
  EXPECT_EQ(plat::CompareNoCase(u"ab", u"AB"), 0);
  EXPECT_LT(plat::CompareNoCase(u"ab", u"ABC"), 0);
  // Letters fold down, so '_' (0x5F) sorts before every letter.
  EXPECT_LT(plat::CompareNoCase(u"_", u"A"), 0);
  EXPECT_LT(plat::CompareNoCase(u"_", u"a"), 0);
  EXPECT_EQ(plat::FoldCase(u'Q'), u'q');
  EXPECT_EQ(plat::FoldCase(u'@'), u'@');
  EXPECT_EQ(plat::FoldCase(u'['), u'[');
}

TEST(Trim, RemovesWhiteSpaceIncludingIdeographicSpace) {
  EXPECT_EQ(plat::Trim(u" \t\r\n\v\f\u3000流量 MB\u3000 \n"), u"流量 MB");
  EXPECT_EQ(plat::Trim(u" \t "), u"");
  EXPECT_EQ(plat::Trim(u""), u"");
  EXPECT_EQ(plat::Trim(u"a"), u"a");
  EXPECT_EQ(plat::WideLength(nullptr), 0u);
  EXPECT_EQ(plat::WideLength(u"流量"), 2u);
}

}  // namespace
