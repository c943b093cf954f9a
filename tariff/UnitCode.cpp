/*
 * Maps unit codes to display names and back, and converts a value within one family by scaling it
 * into the family's base unit (MB, hours, yuan) with ToBase and out again with FromBase. A unit
 * needs an entry in kUnits and a case in both switches.
 */
#include "tariff/UnitCode.h"

#include "platform/base/Text.h"

namespace {

struct UnitEntry {
  int code;
  std::u16string_view name;
};

constexpr UnitEntry kUnits[] = {
    {kUnitB, u"B"},       {kUnitKB, u"KB"},       {kUnitMB, u"MB"},     {kUnitGB, u"GB"},
    {kUnitSecond, u"秒"}, {kUnitMinute, u"分钟"}, {kUnitHour, u"小时"}, {kUnitDay, u"天"},
    {kUnitLi, u"厘"},     {kUnitFen, u"分"},      {kUnitJiao, u"角"},   {kUnitYuan, u"元"},
};

// Multiplies into the family's base unit, one factor at a time in the
// order the steps are defined, so results match to the last bit.
bool ToBase(int code, double& v) {
  // Example: 2048 KB gives 2048 * (1/1024) = 2 MB; 30 fen gives 30 * 0.1 * 0.1 = 0.3 yuan.
  switch (code) {
    case kUnitB: v = v * (1.0 / 1024) * (1.0 / 1024); return true;
    case kUnitKB: v = v * (1.0 / 1024); return true;
    case kUnitMB: return true;
    case kUnitGB: v = v * 1024; return true;
    case kUnitSecond: v = v * (1.0 / 60) * (1.0 / 60); return true;
    case kUnitMinute: v = v * (1.0 / 60); return true;
    case kUnitHour: return true;
    case kUnitDay: v = v * 24; return true;
    case kUnitLi: v = v * 0.1 * 0.1 * 0.1; return true;
    case kUnitFen: v = v * 0.1 * 0.1; return true;
    case kUnitJiao: v = v * 0.1; return true;
    case kUnitYuan: return true;
    default: return false;
  }
}

// Multiplies by whole factors where ToBase divided, for example 0.3 yuan to li as 0.3 * 10 * 10 *
// 10 = 300; an unknown code returns false with v unchanged.
bool FromBase(int code, double& v) {
  switch (code) {
    case kUnitB: v = v * 1024 * 1024; return true;
    case kUnitKB: v = v * 1024; return true;
    case kUnitMB: return true;
    case kUnitGB: v = v * (1.0 / 1024); return true;
    case kUnitSecond: v = v * 60 * 60; return true;
    case kUnitMinute: v = v * 60; return true;
    case kUnitHour: return true;
    case kUnitDay: v = v * (1.0 / 24); return true;
    case kUnitLi: v = v * 10 * 10 * 10; return true;
    case kUnitFen: v = v * 10 * 10; return true;
    case kUnitJiao: v = v * 10; return true;
    case kUnitYuan: return true;
    default: return false;
  }
}

}  // namespace

std::u16string_view UnitName(int code) {
  for (const auto& u : kUnits)
    if (u.code == code) return u.name;
  return {};
}

int UnitCodeFromName(std::u16string_view name) {
  // Table order decides, so the first entry whose name matches is returned.
  for (const auto& u : kUnits)
    if (plat::EqualsNoCase(u.name, name)) return u.code;
  return -1;
}

bool ConvertUnit(int fromCode, double value, int toCode, double& out) {
  out = value;
  if (UnitFamily(fromCode) != UnitFamily(toCode)) return false;
  // Same-unit and near-zero values (magnitude under 1e-8) skip the arithmetic and keep the input
  // in out.
  if (fromCode == toCode || (value > -0.00000001 && value < 0.00000001)) return true;
  double v = value;
  if (!ToBase(fromCode, v)) return false;
  // Set before FromBase, so an unknown target code still leaves out in the base unit.
  out = v;
  if (!FromBase(toCode, v)) return false;
  out = v;
  return true;
}
