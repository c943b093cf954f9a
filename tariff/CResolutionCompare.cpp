/*
 * Shows a dialog comparing plan costs. ComparePlans fills rows_, each list row shows one plan's
 * cost so far, last period and forecast, and a line below names the cheapest. The title and
 * separator are created in OnInitDialog outside the item template, and LayoutDialog positions the
 * controls then and on each resize. Vertical scroll messages go to HandleVScroll, and everything
 * else goes to the base dialog.
 */
#include "tariff/CResolutionCompare.h"

#include <algorithm>

#include "config/ValueFormat.h"
#include "platform/base/Format.h"
#include "platform/controls/ListView.h"
#include "platform/controls/StaticText.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "tariff/PlanStore.h"
#include "tariff/UnitCode.h"
#include "ui/controls/Gradient.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogTables.h"

namespace {

using plat::ControlKind;
using plat::WS_TABSTOP;
using plat::WS_VISIBLE;

// Shown in the forecast column when a plan's forecast is unknown.
constexpr char16_t kUnknown[] = u"—";

const plat::DialogItem kItems[] = {
    {ControlKind::ListView, CResolutionCompare::kList, u"", {0, 0, 240, 160},
     WS_VISIBLE | WS_TABSTOP | plat::LVS_REPORT | plat::LVS_SINGLESEL | plat::LVS_SHOWSELALWAYS},
    {ControlKind::Static, CResolutionCompare::kCheapest, u"", {0, 0, 240, 20}, WS_VISIBLE},
};

struct Column {
  const char16_t* text;
  int width;
  int format;
};
// Widths are in unscaled units and pass through ScaleForDpi when the columns are inserted.
constexpr Column kColumns[] = {
    {u"资费", 62, plat::LVCFMT_LEFT},
    {u"本期至今", 54, plat::LVCFMT_RIGHT},
    {u"上期", 54, plat::LVCFMT_RIGHT},
    {u"预计本期", 54, plat::LVCFMT_RIGHT},
};

std::u16string Money(double amount, int unit) { return std::u16string(FormatMoney(amount, UnitName(unit)).View()); }

// Costs in different money units compare in the main unit.
double InYuan(double amount, int unit) {
  // out is seeded with the unconverted amount before ConvertUnit is asked for the main unit.
  double out = amount;
  ConvertUnit(unit, amount, kUnitYuan, out);
  return out;
}

}  // namespace

std::u16string CheapestLine(const std::vector<PlanCostRow>& rows) {
  if (rows.empty()) return {};
  // Forecasts are compared only when every row has one; otherwise all rows compare on cost so far,
  // so the two are never mixed. With A forecasting 30 and B's forecast unknown, A and B compare on
  // soFar.
  const bool byForecast = std::all_of(rows.begin(), rows.end(), [](const PlanCostRow& r) { return r.forecastKnown; });
  auto cost = [&](const PlanCostRow& r) { return InYuan(byForecast ? r.forecast : r.soFar, r.moneyUnit); };
  // min_element keeps the first of equal costs, so a tie goes to the earlier row.
  const auto best = std::min_element(rows.begin(), rows.end(),
                                     [&](const PlanCostRow& a, const PlanCostRow& b) { return cost(a) < cost(b); });
  return plat::Format(byForecast ? u"本期预计最省：%s" : u"本期至今最省：%s", best->name);
}

CResolutionCompare::CResolutionCompare(CDataCenter& model, int index, std::int64_t now)
    : model_(model), index_(index), now_(now) {
  SetTitle(u"资费比较");
  SetTemplate(kItems);
}

bool CResolutionCompare::OnInitDialog() {
  ComparePlans(model_, index_, now_, rows_);
  // index_ picks both the row named in the title and the row selected in the list. When it is out
  // of range, the title carries no name and nothing is selected.
  const std::u16string shown = index_ >= 0 && index_ < static_cast<int>(rows_.size()) ? rows_[index_].name : u"";
  title_.CreateControl(GetHwnd(), kTitle, {0, 0, 240, plat::ScaleForDpi(22)}, WS_VISIBLE | kSsLeft,
                       plat::Format(u"资费比较  %s", shown));
  split_.CreateControl(GetHwnd(), kSplit, {0, 0, 240, 1}, WS_VISIBLE);
  if (auto* list = GetItem<plat::ListView>(kList)) {
    list->SetExtendedStyle(plat::LVS_EX_FULLROWSELECT | plat::LVS_EX_GRIDLINES);
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
      list->InsertColumn(c, kColumns[c].text, plat::ScaleForDpi(kColumns[c].width), kColumns[c].format);
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
      const PlanCostRow& r = rows_[static_cast<std::size_t>(i)];
      list->InsertItem(i, r.name);
      list->SetItemText(i, 1, Money(r.soFar, r.moneyUnit));
      list->SetItemText(i, 2, Money(r.lastPeriod, r.moneyUnit));
      list->SetItemText(i, 3, r.forecastKnown ? Money(r.forecast, r.moneyUnit) : kUnknown);
    }
    if (index_ >= 0 && index_ < list->GetItemCount())
      list->SetItemState(index_, plat::LVIS_SELECTED | plat::LVIS_FOCUSED, plat::LVIS_SELECTED | plat::LVIS_FOCUSED);
  }
  if (auto* cheapest = GetItem<plat::StaticText>(kCheapest)) cheapest->SetText(CheapestLine(rows_));
  CreateSoftKeys({u"确定", plat::IDOK, nullptr}, {u"关闭", plat::IDCANCEL, nullptr});
  LayoutDialog(kLayoutResolutionCompare, 0, GetHwnd());
  return true;
}

void CResolutionCompare::OnSize(int, int) {
  // OnSize can arrive before OnInitDialog has created the title, so the title's window handle is
  // the sign that layout can run.
  if (title_.GetHwnd()) LayoutDialog(kLayoutResolutionCompare, 0, GetHwnd());
}

plat::LResult CResolutionCompare::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  if (message == kMsgVScroll) {
    HandleVScroll(plat::LowWord(wParam), plat::HighWord(wParam), GetHwnd());
    return 0;
  }
  return plat::Dialog::HandleMessage(message, wParam, lParam);
}
