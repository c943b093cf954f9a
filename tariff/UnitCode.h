// Unit codes of plan figures: the high bits name the family (data, time,
// money), the low four bits the step within it.
#pragma once

#include <string_view>

constexpr int kUnitB = 257;
constexpr int kUnitKB = 258;
constexpr int kUnitMB = 259;
constexpr int kUnitGB = 260;
constexpr int kUnitSecond = 513;
constexpr int kUnitMinute = 514;
constexpr int kUnitHour = 515;
constexpr int kUnitDay = 516;
constexpr int kUnitLi = 1025;    // 1/1000 of the main currency unit
constexpr int kUnitFen = 1026;   // 1/100
constexpr int kUnitJiao = 1027;  // 1/10
constexpr int kUnitYuan = 1028;  // the main currency unit

constexpr int kUnitFamilyData = 256;
constexpr int kUnitFamilyTime = 512;
constexpr int kUnitFamilyMoney = 1024;

constexpr int UnitFamily(int code) { return code & ~0xF; }

// The name the editor's lists and the formatting show ("MB", "小时", "元");
// empty for a code outside the table.
std::u16string_view UnitName(int code);

// Name to code, ignoring letter case; -1 for an unknown name.
int UnitCodeFromName(std::u16string_view name);

// Converts `value` from one unit to another of the same family through the
// family's base unit (MB, hours, the main currency unit), step by step in
// double arithmetic. Fails for different families or a code outside the
// table; `out` then holds the input (or, for an unknown target, the value in
// the base unit). Callers keep their value when the conversion fails.
bool ConvertUnit(int fromCode, double value, int toCode, double& out);
