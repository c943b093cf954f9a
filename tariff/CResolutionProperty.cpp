/*
 * The last editing page, for the overage option (by data, by time or neither), the step and price
 * with their units, the settlement day and the two alarms. ShowValues shows the plan, overlays
 * whatever KeepEntries saved when the user last went back, then records what ended up on screen in
 * shown_ and shownOption_. KeepEntries saves only the differences from that record. ForgetEntries
 * drops them, so the plan's own values return. Collect hands Fields to CheckOverageFields.
 */
#include "tariff/CResolutionProperty.h"

#include "platform/base/Format.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "tariff/CResolutionSheet.h"
#include "tariff/UnitCode.h"
#include "ui/layout/DialogTables.h"

namespace {

using plat::ControlKind;
constexpr std::uint32_t kTab = plat::WS_VISIBLE | plat::WS_TABSTOP;

const plat::DialogItem kItems[] = {
    {ControlKind::CheckBox, kIdResolutionByFlow, u"流量超出时：每", {0, 0, 110, 22}, kTab},
    {ControlKind::Edit, kIdResolutionFlowStep, u"", {0, 0, 44, 22}, kTab},
    {ControlKind::ComboBox, kIdResolutionFlowStepUnit, u"", {0, 0, 56, 22}, kTab},
    {ControlKind::Edit, kIdResolutionFlowCost, u"", {0, 0, 44, 22}, kTab},
    {ControlKind::ComboBox, kIdResolutionFlowCostUnit, u"", {0, 0, 56, 22}, kTab},
    {ControlKind::CheckBox, kIdResolutionByOnline, u"时间超出时：每", {0, 0, 110, 22}, kTab},
    {ControlKind::Edit, kIdResolutionOnlineStep, u"", {0, 0, 44, 22}, kTab},
    {ControlKind::ComboBox, kIdResolutionOnlineStepUnit, u"", {0, 0, 56, 22}, kTab},
    {ControlKind::Edit, kIdResolutionOnlineCost, u"", {0, 0, 44, 22}, kTab},
    {ControlKind::ComboBox, kIdResolutionOnlineCostUnit, u"", {0, 0, 56, 22}, kTab},
    {ControlKind::Static, 8469, u"结算日：", {0, 0, 80, 22}, plat::WS_VISIBLE | plat::SS_RIGHT},
    {ControlKind::ComboBox, kIdResolutionCountDay, u"", {0, 0, 56, 22}, kTab},
    {ControlKind::Static, 8481, u"流量提醒：", {0, 0, 80, 22}, plat::WS_VISIBLE | plat::SS_RIGHT},
    {ControlKind::Edit, kIdResolutionFlowAlarm, u"", {0, 0, 44, 22}, kTab},
    {ControlKind::Static, 8482, u"%", {0, 0, 12, 22}, plat::WS_VISIBLE},
    {ControlKind::Static, 8484, u"时长提醒：", {0, 0, 80, 22}, plat::WS_VISIBLE | plat::SS_RIGHT},
    {ControlKind::Edit, kIdResolutionOnlineAlarm, u"", {0, 0, 44, 22}, kTab},
    {ControlKind::Static, 8485, u"%", {0, 0, 12, 22}, plat::WS_VISIBLE},
};

// These follow the "流量超出时" check; kOnlineFields below follow the "时间超出时" check.
constexpr int kFlowFields[] = {kIdResolutionFlowStep, kIdResolutionFlowStepUnit, kIdResolutionFlowCost,
                               kIdResolutionFlowCostUnit};
constexpr int kOnlineFields[] = {kIdResolutionOnlineStep, kIdResolutionOnlineStepUnit, kIdResolutionOnlineCost,
                                 kIdResolutionOnlineCostUnit};
// Every field and list of the page; the two options are one choice apart.
constexpr int kEntries[] = {
    kIdResolutionFlowStep,   kIdResolutionFlowStepUnit,   kIdResolutionFlowCost,   kIdResolutionFlowCostUnit,
    kIdResolutionOnlineStep, kIdResolutionOnlineStepUnit, kIdResolutionOnlineCost, kIdResolutionOnlineCostUnit,
    kIdResolutionCountDay,   kIdResolutionFlowAlarm,      kIdResolutionOnlineAlarm};

}  // namespace

// "完成" sends the next command, the same forward step the other pages use.
CResolutionProperty::CResolutionProperty(CResolutionSheet& sheet)
    : CResolutionPage(sheet, kLayoutResolutionProperty, kItems, {u"上一步", kCmdResolutionBack, nullptr},
                      {u"完成", kCmdResolutionNext, nullptr}) {}

void CResolutionProperty::InitControls() {
  FillUnits(kIdResolutionFlowStepUnit, kUnitFamilyData);
  FillUnits(kIdResolutionFlowCostUnit, kUnitFamilyMoney);
  FillUnits(kIdResolutionOnlineStepUnit, kUnitFamilyTime);
  FillUnits(kIdResolutionOnlineCostUnit, kUnitFamilyMoney);
  // Rows 0 to 30 hold "1" to "31", so the row for a day is the day minus 1.
  if (auto* days = GetItem<plat::ComboBox>(kIdResolutionCountDay))
    for (int day = 1; day <= 31; ++day) days->AddString(plat::Format(u"%d", day));
}

void CResolutionProperty::ShowValues() {
  const TariffPlan& plan = sheet_.EditedPlan();
  SetNumber(kIdResolutionFlowStep, plan.OverFlow);
  SetNumber(kIdResolutionFlowCost, plan.OverFlowCost);
  SetNumber(kIdResolutionOnlineStep, plan.OverOnline);
  SetNumber(kIdResolutionOnlineCost, plan.OverOnlineCost);
  // Stored codes outside the family fall back to KB, fen and minute.
  ShowUnit(kIdResolutionFlowStepUnit, plan.OverFlowR, kUnitKB);
  ShowUnit(kIdResolutionFlowCostUnit, plan.OverFlowCostR, kUnitFen);
  ShowUnit(kIdResolutionOnlineStepUnit, plan.OverOnlineR, kUnitMinute);
  ShowUnit(kIdResolutionOnlineCostUnit, plan.OverOnlineCostR, kUnitFen);
  // OverageViewOf decides both checks and whether each box may be used, from the plan's OverBy and
  // its allowances.
  const CResolutionOverageView view = OverageViewOf(plan);
  SetChecked(kIdResolutionByFlow, view.flowChecked);
  SetChecked(kIdResolutionByOnline, view.onlineChecked);
  Enable(kIdResolutionByFlow, view.flowEnabled);
  Enable(kIdResolutionByOnline, view.onlineEnabled);
  // ShownCountDay keeps the row between 0 and 30; for example, a CountDay of 0 shows row 0, "1".
  if (auto* days = GetItem<plat::ComboBox>(kIdResolutionCountDay)) days->SetCurSel(ShownCountDay(plan.CountDay) - 1);
  // An alarm is a share of the allowance the name page set: without one
  // its field stays shut.
  SetNumber(kIdResolutionFlowAlarm, plan.FreeFlow > 0 ? plan.AlermFlow : 0);
  SetNumber(kIdResolutionOnlineAlarm, plan.FreeOnline > 0 ? plan.AlermOnline : 0);
  // The alarm fields are disabled unless the matching allowance is above zero.
  Enable(kIdResolutionFlowAlarm, plan.FreeFlow > 0);
  Enable(kIdResolutionOnlineAlarm, plan.FreeOnline > 0);
  // What the user entered before going back wins over the plan, but not
  // where the name page has since taken away what it rests on: an alarm
  // without an allowance, an option no longer offered.
  for (const auto& [id, text] : kept_) {
    // A kept alarm is dropped when the name page has since set that allowance to zero or below.
    const bool shut = (id == kIdResolutionFlowAlarm && plan.FreeFlow <= 0) ||
                      (id == kIdResolutionOnlineAlarm && plan.FreeOnline <= 0);
    if (!shut) ShowEntry(id, text);
  }
  // A kept option applies if it is "neither" (0) or its box is still enabled. For example, the
  // user checks the time option and goes back; the name page then sets a data allowance, which
  // disables that box; the plan's checks stand.
  if (keptOption_ && (*keptOption_ == 0 || plat::IsWindowEnabled(GetDlgItem(*keptOption_)))) {
    SetChecked(kIdResolutionByFlow, *keptOption_ == kIdResolutionByFlow);
    SetChecked(kIdResolutionByOnline, *keptOption_ == kIdResolutionByOnline);
  }
  // This runs after the checks are settled, so the step and price fields match the final checks.
  EnableOptionFields();
  // The record is taken after the overlay, so a later KeepEntries adds only entries changed since
  // this showing; older kept entries stay until ForgetEntries.
  for (int id : kEntries) shown_[id] = Entry(id);
  shownOption_ = ChosenOption();
}

void CResolutionProperty::KeepEntries() {
  for (int id : kEntries)
    if (std::u16string now = Entry(id); now != shown_[id]) kept_[id] = std::move(now);
  // keptOption_ is set only when the choice changed; 0, meaning neither, is a value it can keep.
  if (ChosenOption() != shownOption_) keptOption_ = ChosenOption();
}

void CResolutionProperty::ForgetEntries() {
  kept_.clear();
  keptOption_.reset();
}

int CResolutionProperty::ChosenOption() const {
  // If both boxes are checked, the data option wins; clicks through OnCommand never leave both
  // checked.
  if (Checked(kIdResolutionByFlow)) return kIdResolutionByFlow;
  return Checked(kIdResolutionByOnline) ? kIdResolutionByOnline : 0;
}

std::u16string CResolutionProperty::Entry(int id) const {
  if (auto* list = GetItem<plat::ComboBox>(id))
    return list->GetCurSel() < 0 ? std::u16string() : list->GetLBText(list->GetCurSel());
  return FieldText(id);
}

void CResolutionProperty::ShowEntry(int id, std::u16string_view text) {
  if (auto* list = GetItem<plat::ComboBox>(id)) list->SetCurSel(list->FindStringExact(text));
  else SetFieldText(id, text);
}

bool CResolutionProperty::OnCommand(int id, int code, plat::Hwnd control) {
  // Checking one box clears the other; unchecking a box leaves both clear.
  if ((id == kIdResolutionByFlow || id == kIdResolutionByOnline) && code == plat::BN_CLICKED) {
    // The two options exclude each other; both may be clear.
    if (Checked(id)) SetChecked(id == kIdResolutionByFlow ? kIdResolutionByOnline : kIdResolutionByFlow, false);
    EnableOptionFields();
    return true;
  }
  return CResolutionPage::OnCommand(id, code, control);
}

bool CResolutionProperty::Checked(int id) const {
  auto* box = GetItem<plat::CheckBox>(id);
  // Returns false when the box is missing.
  return box && box->GetCheck() == plat::BST_CHECKED;
}

void CResolutionProperty::SetChecked(int id, bool checked) {
  if (auto* box = GetItem<plat::CheckBox>(id)) box->SetCheck(checked ? plat::BST_CHECKED : plat::BST_UNCHECKED);
}

void CResolutionProperty::EnableOptionFields() {
  const bool byFlow = Checked(kIdResolutionByFlow), byOnline = Checked(kIdResolutionByOnline);
  for (int id : kFlowFields) Enable(id, byFlow);
  for (int id : kOnlineFields) Enable(id, byOnline);
}

CResolutionOverageFields CResolutionProperty::Fields() const {
  CResolutionOverageFields f;
  f.byFlow = Checked(kIdResolutionByFlow);
  f.byOnline = Checked(kIdResolutionByOnline);
  f.flowStep = FieldText(kIdResolutionFlowStep);
  f.flowCost = FieldText(kIdResolutionFlowCost);
  f.onlineStep = FieldText(kIdResolutionOnlineStep);
  f.onlineCost = FieldText(kIdResolutionOnlineCost);
  f.flowStepUnit = SelectedUnit(kIdResolutionFlowStepUnit);
  f.flowCostUnit = SelectedUnit(kIdResolutionFlowCostUnit);
  f.onlineStepUnit = SelectedUnit(kIdResolutionOnlineStepUnit);
  f.onlineCostUnit = SelectedUnit(kIdResolutionOnlineCostUnit);
  // With no day chosen, countDay stays empty; CheckOverageFields then reads it as 0 and refuses
  // with "错误的结算日期".
  if (auto* days = GetItem<plat::ComboBox>(kIdResolutionCountDay); days && days->GetCurSel() >= 0)
    f.countDay = days->GetLBText(days->GetCurSel());
  f.flowAlarm = FieldText(kIdResolutionFlowAlarm);
  f.onlineAlarm = FieldText(kIdResolutionOnlineAlarm);
  return f;
}

// On refusal the plan is left untouched, because the check works on a copy.
std::u16string CResolutionProperty::Collect(TariffPlan& plan) { return CheckOverageFields(Fields(), plan); }
