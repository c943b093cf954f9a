/*
 * Fills the connections page's check list and reads its ticks back. ShowValues lists the names the
 * sheet knows plus any ticked name missing from them, and ticks each row matching a ticked name,
 * ignoring letter case. The ticked names come from the kept ticks or else from the edited plan's
 * slots. Collect passes the ticked texts, in list order, to CheckSelectedConnections, which either
 * refuses or stores them in the given plan.
 */
#include "tariff/CResolutionSelConn.h"

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/controls/Notifications.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "tariff/CResolutionRules.h"
#include "tariff/CResolutionSheet.h"
#include "tariff/PlanStore.h"
#include "ui/layout/DialogTables.h"

namespace {

const plat::DialogItem kItems[] = {
    {plat::ControlKind::Static, 8259, u"选择连接：", {0, 0, 120, 18}, plat::WS_VISIBLE},
};

}  // namespace

CResolutionSelConn::CResolutionSelConn(CResolutionSheet& sheet)
    : CResolutionPage(sheet, kLayoutResolutionSelConn, kItems, {u"上一步", kCmdResolutionBack, nullptr},
                      {u"下一步", kCmdResolutionNext, nullptr}) {}

void CResolutionSelConn::InitControls() {
  list_.CreateCheckList(GetHwnd(), kIdResolutionConnections, {0, 0, plat::ScaleForDpi(200), plat::ScaleForDpi(150)},
                        plat::WS_VISIBLE | plat::WS_TABSTOP);
}

void CResolutionSelConn::ShowValues() {
  std::vector<std::u16string> ticked;
  // Kept ticks, set when the user stepped back from this page, win over the plan's own slots until
  // ForgetTicks clears them.
  if (kept_) {
    ticked = *kept_;
  } else {
    // Empty slots are skipped, so a plan with slots "A", "" and "B" ticks two names.
    for (const auto& slot : sheet_.EditedPlan().Connection)
      if (!PlanText(slot).empty()) ticked.emplace_back(PlanText(slot));
  }
  std::vector<std::u16string> names = sheet_.KnownConnections();
  // A ticked connection the device no longer has stays listed,
  // so saving the plan does not drop it unasked.
  for (const auto& counted : ticked) {
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::u16string& n) { return plat::EqualsNoCase(n, counted); }))
      names.push_back(counted);
  }
  // The list is rebuilt from scratch on each showing, so rows never pile up across visits.
  list_.ResetContent();
  for (const auto& name : names) {
    const int row = list_.AddString(name);
    list_.SetSel(row, std::any_of(ticked.begin(), ticked.end(),
                                  [&](const std::u16string& t) { return plat::EqualsNoCase(t, name); }));
  }
}

std::vector<std::u16string> CResolutionSelConn::CheckedNames() const {
  std::vector<std::u16string> names;
  for (int i = 0; i < list_.GetCount(); ++i)
    if (list_.GetSel(i)) names.push_back(list_.GetString(i));
  return names;
}

std::u16string CResolutionSelConn::Collect(TariffPlan& plan) {
  const std::vector<std::u16string> checked = CheckedNames();
  return CheckSelectedConnections(checked, plan);
}
