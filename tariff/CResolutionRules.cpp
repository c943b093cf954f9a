/*
 * Checks behind the editor pages, working on raw field texts. Each check writes into a copy of the
 * plan and copies it back only when every field passes. A check returns the first refusal message,
 * or an empty string on success. ReadCountField accepts only a non-negative number written in
 * canonical decimal. Two further checks compare the edited plan with the others in the store, and
 * OverageViewOf decides how the overage page presents its options.
 */
#include "tariff/CResolutionRules.h"

#include <algorithm>
#include <limits>

#include "platform/base/Format.h"
#include "platform/base/Text.h"
#include "tariff/AlarmRules.h"
#include "tariff/PlanStore.h"

namespace {

// Reads a number the way the C runtime's wcstol does on the phone (long is
// 32 bits there): leading blanks, a sign, then digits; out-of-range values
// are clamped to the type's limits.
std::int32_t ReadLong(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  // The running value is capped at 2^31, so multiplying by 10 cannot overflow. That cap negated is
  // exactly the minimum, so "-2147483648" reads correctly, while "99999999999" clamps to
  // 2147483647.
  constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min(kCap, value * 10 + (text[i] - u'0'));
  if (negative) value = -value;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool AllDigits(std::u16string_view text) {
  // An empty text passes this test.
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

bool ReadCountField(std::u16string_view text, std::int32_t& value) {
  // An empty field reads as 0.
  if (text.empty()) text = u"0";
  const std::int32_t read = ReadLong(text);
  // Formatting the value back and comparing rejects "+5", " 5", "05", "5x", "-0" and any value
  // that clamped, such as "3000000000".
  if (read < 0 || plat::Format(u"%ld", read) != text) return false;
  value = read;
  return true;
}

std::u16string CheckNameFields(const CResolutionNameFields& fields, TariffPlan& plan) {
  // An empty name is refused before any number is read.
  if (fields.name.empty()) return u"资费标准名称不能为空";
  TariffPlan out = plan;
  SetPlanText(out.name, fields.name);
  if (!ReadCountField(fields.flow, out.FreeFlow)) return u"包月流量必须为正整数";
  out.FreeFlowR = fields.flowUnit;
  if (!ReadCountField(fields.online, out.FreeOnline)) return u"包月时长必须是正整数";
  // Both allowances may be 0, but not both above 0.
  if (out.FreeFlow > 0 && out.FreeOnline > 0) return u"包月流量或包月时长最多只能设置一个!";
  out.FreeOnlineR = fields.onlineUnit;
  if (!ReadCountField(fields.money, out.FreeMoney)) return u"包月费用必须是正整数";
  // A fee is refused unless there is an allowance.
  if (out.FreeMoney > 0 && out.FreeFlow <= 0 && out.FreeOnline <= 0) return u"无包月流量或时长时费用必须为空！";
  out.FreeMoneyR = fields.moneyUnit;
  // OverBy follows the allowance; with neither allowance, the plan's earlier OverBy is kept.
  if (out.FreeFlow > 0) out.OverBy = kOverByFlow;
  else if (out.FreeOnline > 0) out.OverBy = kOverByOnline;
  plan = out;
  return {};
}

std::u16string CheckNameClash(const TariffPlan& edited, int editedIndex, std::span<const TariffPlan> plans) {
  const std::u16string_view name = PlanText(edited.name);
  for (std::size_t i = 0; i < plans.size(); ++i)
    if (static_cast<int>(i) != editedIndex && PlanText(plans[i].name) == name) return u"同名资费已存在!";
  return {};
}

std::u16string CheckSelectedConnections(std::span<const std::u16string> selected, TariffPlan& plan) {
  // Too many connections is checked before none. All slots are cleared, then the first
  // selected.size() slots are filled.
  if (selected.size() > static_cast<std::size_t>(kMaxPlanConnections))
    return plat::Format(u"一个资费标准最多只能统计%d个连接", kMaxPlanConnections);
  if (selected.empty()) return u"请选择资费标准统计的连接";
  for (auto& slot : plan.Connection) SetPlanText(slot, u"");
  for (std::size_t i = 0; i < selected.size(); ++i) SetPlanText(plan.Connection[i], selected[i]);
  return {};
}

std::u16string CheckOverageFields(const CResolutionOverageFields& fields, TariffPlan& plan) {
  TariffPlan out = plan;
  // The step and price fields are checked even when their option is clear.
  if (!ReadCountField(fields.flowStep, out.OverFlow)) return u"流量超出部分必须为正整数";
  out.OverFlowR = fields.flowStepUnit;
  if (!ReadCountField(fields.flowCost, out.OverFlowCost)) return u"流量超出价格部分必须为正整数";
  out.OverFlowCostR = fields.flowCostUnit;
  if (!ReadCountField(fields.onlineStep, out.OverOnline)) return u"时长超出部分必须为正整数";
  out.OverOnlineR = fields.onlineStepUnit;
  if (!ReadCountField(fields.onlineCost, out.OverOnlineCost)) return u"时长超出价格部分必须为正整数";
  out.OverOnlineCostR = fields.onlineCostUnit;
  // If both options are set, the data option wins.
  out.OverBy = fields.byFlow ? kOverByFlow : fields.byOnline ? kOverByOnline : 0;
  if (!AllDigits(fields.countDay)) return u"结算日期必须是正整数";
  // Only digits are left: anything longer than two of them is past 31.
  const std::int32_t day = fields.countDay.size() > 2 ? 32 : ReadLong(fields.countDay);
  if (day < 1 || day > 31) return u"错误的结算日期";
  out.CountDay = day;
  // An alarm is a share of an allowance: a plan without one keeps none.
  if (!ReadCountField(fields.flowAlarm, out.AlermFlow) || out.AlermFlow > kMaxPlanAlarmPercent)
    return u"流量提醒必须为0到1000之间的整数";
  if (!ReadCountField(fields.onlineAlarm, out.AlermOnline) || out.AlermOnline > kMaxPlanAlarmPercent)
    return u"时长提醒必须为0到1000之间的整数";
  // Alarms are zeroed after the range check, so an out-of-range alarm is refused even on a plan
  // without that allowance.
  if (out.FreeFlow <= 0) out.AlermFlow = 0;
  if (out.FreeOnline <= 0) out.AlermOnline = 0;
  plan = out;
  return {};
}

std::u16string CheckConnectionConflict(const TariffPlan& edited, int editedIndex,
                                       std::span<const TariffPlan> plans) {
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const TariffPlan& other = plans[i];
    // A connection conflicts only with plans that settle on a different day. Names are compared
    // without regard to case, and the first match is reported.
    if (static_cast<int>(i) == editedIndex || other.CountDay == edited.CountDay) continue;
    for (const auto& theirs : other.Connection) {
      if (PlanText(theirs).empty()) continue;
      for (const auto& mine : edited.Connection)
        if (!PlanText(mine).empty() && plat::EqualsNoCase(PlanText(mine), PlanText(theirs)))
          return plat::Format(u"不能重复设置连接：\n%s 的结算日\n与资费：%s 冲突", PlanText(mine),
                              PlanText(other.name));
    }
  }
  return {};
}

CResolutionOverageView OverageViewOf(const TariffPlan& plan) {
  CResolutionOverageView view;
  // With an allowance, the option that is not chosen stays disabled. With no allowance, it is
  // enabled. If OverBy is neither option, the view keeps its defaults.
  const bool noAllowance = plan.FreeFlow <= 0 && plan.FreeOnline <= 0;
  if (plan.OverBy == kOverByFlow) {
    view.flowChecked = true;
    view.onlineEnabled = noAllowance;
  } else if (plan.OverBy == kOverByOnline) {
    view.onlineChecked = true;
    view.flowEnabled = noAllowance;
  }
  return view;
}

// For example, 0 shows as 1 and 40 shows as 31.
int ShownCountDay(std::int32_t countDay) { return std::clamp<std::int32_t>(countDay, 1, 31); }
