/*
 * Checks the unit-code table and ConvertUnit. Each code's name must map both ways, and each code
 * belongs to family 256, 512 or 1024. Conversions succeed only between codes of one family. Equal
 * codes, and values strictly between about -1e-9 and 1e-9, come back unchanged. Some expectations
 * are written as products of factors, so that the result passes EXPECT_DOUBLE_EQ's four-ULP check.
 */
#include "tariff/UnitCode.h"

#include <gtest/gtest.h>

namespace {

TEST(UnitCode, NamesAndFamilies) {
  const struct {
    int code;
    std::u16string_view name;
    int family;
  } table[] = {
      {257, u"B", 256},     {258, u"KB", 256},    {259, u"MB", 256},   {260, u"GB", 256},
      {513, u"秒", 512},    {514, u"分钟", 512},  {515, u"小时", 512}, {516, u"天", 512},
      {1025, u"厘", 1024},  {1026, u"分", 1024},  {1027, u"角", 1024}, {1028, u"元", 1024},
  };
  for (const auto& u : table) {
    EXPECT_EQ(UnitName(u.code), u.name) << u.code;
    EXPECT_EQ(UnitCodeFromName(u.name), u.code) << u.code;
    EXPECT_EQ(UnitFamily(u.code), u.family) << u.code;
  }
  // Name lookup ignores letter case for these names, while names that are unknown or empty give
  // -1.
  EXPECT_EQ(UnitCodeFromName(u"mb"), 259);
  EXPECT_EQ(UnitCodeFromName(u"Gb"), 260);
  EXPECT_EQ(UnitCodeFromName(u"TB"), -1);
  EXPECT_EQ(UnitCodeFromName(u""), -1);
  // A family code itself, zero, and a code past a family's last unit all have no name.
  EXPECT_TRUE(UnitName(256).empty());
  EXPECT_TRUE(UnitName(0).empty());
  EXPECT_TRUE(UnitName(261).empty());
}

TEST(UnitCode, Conversions) {
  const struct {
    int from;
    double value;
    int to;
    bool ok;
    double expected;
  } table[] = {
      {kUnitGB, 1, kUnitB, true, 1073741824.0},
      {kUnitB, 1572864, kUnitMB, true, 1.5},
      {kUnitKB, 2048, kUnitGB, true, 2.0 / 1024},
      {kUnitMB, 21, kUnitB, true, 22020096.0},
      {kUnitHour, 11, kUnitSecond, true, 39600.0},
      {kUnitDay, 1, kUnitMinute, true, 1440.0},
      {kUnitSecond, 90, kUnitMinute, true, 90 * (1.0 / 60) * (1.0 / 60) * 60},
      {kUnitFen, 1, kUnitLi, true, 1 * 0.1 * 0.1 * 10 * 10 * 10},
      {kUnitLi, 1024 * 10, kUnitYuan, true, 1024 * 10 * 0.1 * 0.1 * 0.1},
      {kUnitYuan, 20, kUnitJiao, true, 200.0},
      // Equal codes and values near zero pass unchanged, known or not.
      {300, 5, 300, true, 5},
      {kUnitB, 0.000000001, kUnitGB, true, 0.000000001},
      {kUnitB, -0.000000001, kUnitGB, true, -0.000000001},
      // The band is open: its edges are converted.
      {kUnitKB, 0.00000001, kUnitB, true, 0.00000001 * (1.0 / 1024) * 1024 * 1024},
      {kUnitYuan, -0.00000001, kUnitLi, true, -0.00000001 * 10 * 10 * 10},
      // Different families fail and keep the value.
      {kUnitMB, 7, kUnitYuan, false, 7},
      {kUnitYuan, 7, kUnitSecond, false, 7},
      // Unknown codes of the right family fail; an unknown target leaves
      // the value in the family's base unit.
      {261, 7, kUnitB, false, 7},
      {kUnitKB, 2048, 262, false, 2},
  };
  for (const auto& c : table) {
    // out starts at -1, so every row proves ConvertUnit wrote it, failing rows included.
    double out = -1;
    // For example, the first row expects 1 GB to become 1024 * 1024 * 1024 = 1073741824 B.
    EXPECT_EQ(ConvertUnit(c.from, c.value, c.to, out), c.ok) << c.from << "->" << c.to;
    EXPECT_DOUBLE_EQ(out, c.expected) << c.from << "->" << c.to;
  }
}

}  // namespace
