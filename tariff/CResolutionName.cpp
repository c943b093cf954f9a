/*
 * The first editing page, for the plan's name, its monthly allowance and its fee. The three unit
 * lists are filled once. Each time the page becomes current, it shows the edited plan. On the way
 * forward, Fields gathers the raw texts and the chosen unit codes, and CheckNameFields turns them
 * into the plan only when every field passes.
 */
#include "tariff/CResolutionName.h"

#include "platform/base/Format.h"
#include "platform/controls/Edit.h"
#include "platform/win/Messages.h"
#include "tariff/CResolutionSheet.h"
#include "tariff/PlanStore.h"
#include "tariff/UnitCode.h"
#include "ui/layout/DialogTables.h"

namespace {

using plat::ControlKind;
constexpr std::uint32_t kShown = plat::WS_VISIBLE;
constexpr std::uint32_t kTab = plat::WS_VISIBLE | plat::WS_TABSTOP;

// Positions are zero because the anchor table places each control; the labels have fixed ids of
// their own.
const plat::DialogItem kItems[] = {
    {ControlKind::Static, 8293, u"资费标准名称：", {0, 0, 120, 18}, kShown},
    {ControlKind::Edit, kIdResolutionName, u"", {0, 0, 120, 22}, kTab},
    {ControlKind::Static, 8448, u"包月流量：", {0, 0, 120, 18}, kShown},
    {ControlKind::Edit, kIdResolutionFlow, u"", {0, 0, 80, 22}, kTab},
    {ControlKind::ComboBox, kIdResolutionFlowUnit, u"", {0, 0, 64, 22}, kTab},
    {ControlKind::Static, 8449, u"包月时长：", {0, 0, 120, 18}, kShown},
    {ControlKind::Edit, kIdResolutionOnline, u"", {0, 0, 80, 22}, kTab},
    {ControlKind::ComboBox, kIdResolutionOnlineUnit, u"", {0, 0, 64, 22}, kTab},
    {ControlKind::Static, 8450, u"包月金额：", {0, 0, 120, 18}, kShown},
    {ControlKind::Edit, kIdResolutionMoney, u"", {0, 0, 80, 22}, kTab},
    {ControlKind::ComboBox, kIdResolutionMoneyUnit, u"", {0, 0, 64, 22}, kTab},
};

}  // namespace

// "取消" sends the back command, so here it steps back through the sheet rather than closing the
// editor.
CResolutionName::CResolutionName(CResolutionSheet& sheet)
    : CResolutionPage(sheet, kLayoutResolutionName, kItems, {u"取消", kCmdResolutionBack, nullptr},
                      {u"下一步", kCmdResolutionNext, nullptr}) {}

void CResolutionName::InitControls() {
  // The plan's name field holds what the store keeps, no more.
  if (auto* name = GetItem<plat::Edit>(kIdResolutionName)) name->SetLimitText(kPlanTextCapacity - 1);
  // Each list gets its family's four units, largest first, with the unit code as item data;
  // SelectedUnit reads that code back later.
  FillUnits(kIdResolutionFlowUnit, kUnitFamilyData);
  FillUnits(kIdResolutionOnlineUnit, kUnitFamilyTime);
  FillUnits(kIdResolutionMoneyUnit, kUnitFamilyMoney);
}

void CResolutionName::ShowValues() {
  const TariffPlan& plan = sheet_.EditedPlan();
  // The header shows the name stored in the plan, not the text currently in the field.
  SetHeader(plat::Format(u"编辑资费标准  %s", PlanText(plan.name)));
  SetFieldText(kIdResolutionName, PlanText(plan.name));
  // A zero allowance is shown as "0"; CheckNameFields also reads an empty field as 0.
  SetNumber(kIdResolutionFlow, plan.FreeFlow);
  SetNumber(kIdResolutionOnline, plan.FreeOnline);
  SetNumber(kIdResolutionMoney, plan.FreeMoney);
  // If the stored code is not one of the family's four units, for example 0, the list falls back
  // to MB, hour or yuan.
  ShowUnit(kIdResolutionFlowUnit, plan.FreeFlowR, kUnitMB);
  ShowUnit(kIdResolutionOnlineUnit, plan.FreeOnlineR, kUnitHour);
  ShowUnit(kIdResolutionMoneyUnit, plan.FreeMoneyR, kUnitYuan);
}

CResolutionNameFields CResolutionName::Fields() const {
  // This is positional aggregate initialisation: name, flow, online and money, then the three unit
  // codes, in the order CResolutionNameFields declares them.
  return {FieldText(kIdResolutionName),    FieldText(kIdResolutionFlow),     FieldText(kIdResolutionOnline),
          FieldText(kIdResolutionMoney),   SelectedUnit(kIdResolutionFlowUnit), SelectedUnit(kIdResolutionOnlineUnit),
          SelectedUnit(kIdResolutionMoneyUnit)};
}

// If CheckNameFields refuses, the plan is left untouched, because the check works on a copy.
std::u16string CResolutionName::Collect(TariffPlan& plan) { return CheckNameFields(Fields(), plan); }
