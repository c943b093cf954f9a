/*
 * Table-driven tests of the value formatters for traffic, durations, dates, speed, IP addresses,
 * percentages, money and amounts. Each result is compared as UTF-8 so failures print readably. A
 * mode character picks the unit rule: zero is automatic, and uppercase modes list every non-zero
 * part with a trailing space. The unit-word helpers map display words to those mode characters.
 * The buffer overloads write a cut, terminated result and return the full length needed.
 */
#include "config/ValueFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/Text.h"

namespace {

// Converts to UTF-8 so that gtest can print both sides of a failed comparison.
std::string U8(std::u16string_view s) { return plat::WideToUtf8(s); }

constexpr std::uint64_t kK = 1024, kM = kK * 1024, kG = kM * 1024;

struct TrafficCase {
  std::uint64_t bytes;
  char16_t mode;
  const char16_t* expected;
};

// Worked cases: 1536 is 1.5 × 1024, giving 1.50KB; in kM + 10 the extra 10 bytes are under a
// hundredth of a MB, so the result is 1MB; kG + kM in mode m is 1025 whole MB.
TEST(ValueFormat, TrafficModes) {
  const TrafficCase cases[] = {
      // Automatic: the largest non-zero total picks the unit.
      {0, 0, u"0B"},
      {500, 0, u"500B"},
      {1536, 0, u"1.50KB"},
      {1572864, 0, u"1.50MB"},
      {kM, 0, u"1MB"},
      {kG, 0, u"1GB"},
      {kG + kG / 2, 0, u"1.50GB"},
      {kM + 10, u'x', u"1MB"},  // fraction below a hundredth is left out
      {5 * kG, 0, u"5GB"},      // beyond 32 bits: no wrap
      // "g": groups, not totals, decide below GB.
      {kG + kK, u'g', u"1GB"},
      {kM + kK, u'g', u"1MB"},
      {0, u'g', u"0B"},
      // "m": a whole GB has no MB group and falls through to bytes.
      {kG, u'm', u"1073741824B"},
      {kG + kM, u'm', u"1025MB"},
      {2 * kK + 512, u'm', u"2.50KB"},
      // "k"
      {kM, u'k', u"1048576B"},
      {kM + kK, u'k', u"1025KB"},
      // "b"
      {1572864, u'b', u"1572864B"},
      {0, u'b', u"0B"},
      // Exploded modes list each non-zero part with a trailing space.
      {kG + 2 * kM + 3 * kK + 4, u'G', u"1GB 2MB 3KB 4B "},
      {kG + 3 * kK, u'G', u"1GB 3KB "},
      {kG + 2 * kM + 4, u'M', u"1026MB 4B "},
      {kM + 5, u'K', u"1024KB 5B "},
      {1500, u'B', u"1500B "},
      {0, u'G', u"0B"},
      {0, u'M', u"0B"},
      {0, u'K', u"0B"},
      {0, u'B', u"0B"},
  };
  for (const auto& c : cases) {
    // A zero mode is printed as '0', because streaming a NUL character would show nothing.
    EXPECT_EQ(U8(FormatTraffic(c.bytes, c.mode).View()), U8(c.expected))
        << c.bytes << " mode " << char(c.mode ? c.mode : '0');
  }
}

struct DurationCase {
  std::uint64_t seconds;
  char16_t mode;
  const char16_t* expected;
};

// 93784 is 86400 + 2 × 3600 + 3 × 60 + 4. In mode H the day folds into 26 hours. In mode d, 7384
// leaves out the zero day field. A zero duration has no trailing space.
TEST(ValueFormat, DurationModes) {
  const DurationCase cases[] = {
      {93784, 0, u"1天 2小时 3分 4秒 "},
      {93784, u'D', u"1天 2小时 3分 4秒 "},
      {93784, u'H', u"26小时 3分 4秒 "},
      {93784, u'M', u"1563分 4秒 "},
      {93784, u'S', u"93784秒 "},
      {93784, u'h', u"26:03:04"},
      {93784, u'd', u"1:2:03:04"},
      {7384, u'd', u"2:03:04"},
      {3000, u'M', u"50分 "},
      {3600, 0, u"1小时 "},
      {90000, u'm', u"1500:00"},
      {5, u's', u"05"},
      {0, 0, u"0秒"},
      {0, u'H', u"0秒"},
      {0, u'M', u"0秒"},
      {0, u'S', u"0秒"},
      {0, u'h', u"0:00:00"},
      {0, u's', u"00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(FormatDuration(c.seconds, c.mode).View()), U8(c.expected))
        << c.seconds << " mode " << char(c.mode ? c.mode : '0');
  }
}

// An unknown or empty word falls back to g for traffic and H for durations.
TEST(ValueFormat, UnitWordsPickModes) {
  EXPECT_EQ(TrafficModeForUnit(u"GB"), u'g');
  EXPECT_EQ(TrafficModeForUnit(u"MB"), u'm');
  EXPECT_EQ(TrafficModeForUnit(u"KB"), u'k');
  EXPECT_EQ(TrafficModeForUnit(u"B"), u'b');
  EXPECT_EQ(TrafficModeForUnit(u""), u'g');
  EXPECT_EQ(TrafficModeForUnit(u"小时"), u'g');
  EXPECT_EQ(U8(FormatDuration(93784, DurationModeForUnit(u"天")).View()), U8(u"1天 2小时 3分 4秒 "));
  EXPECT_EQ(DurationModeForUnit(u"小时"), u'H');
  EXPECT_EQ(DurationModeForUnit(u"分钟"), u'M');
  EXPECT_EQ(DurationModeForUnit(u"秒"), u'S');
  EXPECT_EQ(DurationModeForUnit(u""), u'H');
  EXPECT_EQ(DurationModeForUnit(u"MB"), u'H');
}

TEST(ValueFormat, DatesAreSpacePadded) {
  plat::SystemTime t;
  t.year = 2024;
  t.month = 3;
  t.day = 7;
  t.hour = 8;
  t.minute = 5;
  t.second = 9;
  // A single-digit field is padded with a space instead of a zero. The long-form word adds the
  // date before the time, and any other word gives only the time.
  EXPECT_EQ(U8(FormatDateTime(t, u"长时间").View()), "2024- 3- 7  8: 5: 9");
  EXPECT_EQ(U8(FormatDateTime(t, u"").View()), " 8: 5: 9");
  EXPECT_EQ(U8(FormatDate(t, u"长时间").View()), U8(u"2024年 3月 7日"));
  EXPECT_EQ(U8(FormatDate(t, u"x").View()), U8(u" 3月 7日"));
}

TEST(ValueFormat, SpeedAddressPercentMoney) {
  EXPECT_EQ(U8(FormatSpeed(0).View()), "0 b/s");
  EXPECT_EQ(U8(FormatSpeed(1023).View()), "1023 b/s");
  EXPECT_EQ(U8(FormatSpeed(1024).View()), "1.00 k/s");
  // 1048575 rounds to 1024.00 k/s and does not switch to m/s, because only 1048576 and above use
  // m/s.
  EXPECT_EQ(U8(FormatSpeed(1048575).View()), "1024.00 k/s");
  EXPECT_EQ(U8(FormatSpeed(1048576).View()), "1.00 m/s");

  const unsigned char bytes[4] = {10, 0, 2, 255};
  std::uint32_t address;
  // The bytes are copied in memory order, and the dotted form follows that same order.
  std::memcpy(&address, bytes, 4);
  EXPECT_EQ(U8(FormatIpAddress(address).View()), "10.0.2.255");

  EXPECT_EQ(U8(FormatPercent(105.0).View()), "105.0%");
  EXPECT_EQ(U8(FormatMoney(30.24, u"元").View()), U8(u"30.24元"));
  EXPECT_EQ(U8(FormatAmount(20, u"MB").View()), "20MB");
  // A negative amount keeps its sign in front of the unit.
  EXPECT_EQ(U8(FormatAmount(-3, u"小时").View()), U8(u"-3小时"));
}

TEST(ValueFormat, SmallBufferIsCutAndReportsFullLength) {
  char16_t buffer[4];
  // A 4-element buffer takes 3 characters plus the terminator, so only "1GB" fits. The return
  // value 15 is the full length of "1GB 2MB 3KB 4B ".
  EXPECT_EQ(FormatTraffic(kG + 2 * kM + 3 * kK + 4, u'G', buffer, 4), 15u);
  EXPECT_EQ(std::u16string_view(buffer), u"1GB");
  char16_t one[1] = {u'x'};
  // A zero duration needs 2 characters. A 1-element buffer gets only the terminator, yet the call
  // still reports 2.
  EXPECT_EQ(FormatDuration(0, 0, one, 1), 2u);
  EXPECT_EQ(one[0], 0);
}

}  // namespace
