/*
 * Builds and refreshes the report's popup menu. CreateReportMenu makes the fixed structure once:
 * period and mode submenus, two empty submenus for plans and connections, then the export and
 * chart items. PrepareReportMenu runs before a showing. It finds the submenus by position, sets
 * the check marks from MenuState and rebuilds the plan and connection lists. The kPos* positions
 * therefore have to match the append order in CreateReportMenu.
 */
#include "history/CReportMenu.h"

#include "platform/base/Text.h"

namespace report {

namespace {

// The item is found by its command id, not its position.
std::uint32_t Check(bool on) { return plat::MF_BYCOMMAND | (on ? plat::MF_CHECKED : plat::MF_UNCHECKED); }

void Refill(plat::HMenu sub, int firstCommand, const std::vector<std::u16string>& names,
            const std::u16string& subjectName, bool subjectIsThisKind) {
  while (plat::GetMenuItemCount(sub) > 0) plat::DeleteMenu(sub, 0, plat::MF_BYPOSITION);
  // The cap keeps command ids inside their block: with 300 plans only the first 256 appear, and
  // the last gets 5120 + 255 = 5375.
  const int count = static_cast<int>(names.size()) < kCmdRange ? static_cast<int>(names.size()) : kCmdRange;
  for (int i = 0; i < count; ++i) {
    // A skipped name still uses up its index, so command firstCommand + i always maps back to
    // names[i].
    if (names[i].empty()) continue;  // a nameless plan cannot be chosen
    // The subject is checked only in the submenu of its own kind and is compared without case, so
    // a plan and a connection sharing a name are never both checked.
    const bool checked = subjectIsThisKind && plat::EqualsNoCase(names[i], subjectName);
    plat::AppendMenu(sub, plat::MF_STRING | (checked ? plat::MF_CHECKED : 0),
                     static_cast<std::uintptr_t>(firstCommand + i), names[i]);
  }
}

}  // namespace

plat::HMenu CreateReportMenu() {
  plat::HMenu menu = plat::CreatePopupMenu();
  plat::HMenu period = plat::CreatePopupMenu();
  plat::AppendMenu(period, plat::MF_STRING, kCmdToday, u"今日");
  plat::AppendMenu(period, plat::MF_STRING, kCmdThisMonth, u"当月");
  plat::AppendMenu(period, plat::MF_STRING, kCmdCustom, u"自定义");
  plat::HMenu mode = plat::CreatePopupMenu();
  plat::AppendMenu(mode, plat::MF_STRING, kCmdPerDay, u"日统计");
  plat::AppendMenu(mode, plat::MF_STRING, kCmdPerMonth, u"月统计");
  plat::AppendMenu(mode, plat::MF_STRING, kCmdPerSession, u"明细");
  plat::AppendMenu(menu, plat::MF_POPUP, reinterpret_cast<std::uintptr_t>(period), u"时期");
  plat::AppendMenu(menu, plat::MF_POPUP, reinterpret_cast<std::uintptr_t>(mode), u"方式");
  plat::AppendMenu(menu, plat::MF_POPUP, reinterpret_cast<std::uintptr_t>(plat::CreatePopupMenu()), u"资费");
  plat::AppendMenu(menu, plat::MF_POPUP, reinterpret_cast<std::uintptr_t>(plat::CreatePopupMenu()), u"连接");
  plat::AppendMenu(menu, plat::MF_STRING, kCmdExport, u"导出...");
  plat::AppendMenu(menu, plat::MF_STRING, kCmdExportCsv, u"导出CSV...");
  plat::AppendMenu(menu, plat::MF_STRING, kCmdChart, u"图表");
  return menu;
}

void PrepareReportMenu(plat::HMenu menu, const MenuState& state, const std::vector<std::u16string>& plans,
                       const std::vector<std::u16string>& connections) {
  if (!menu) return;
  plat::HMenu period = plat::GetSubMenu(menu, kPosPeriod);
  plat::HMenu mode = plat::GetSubMenu(menu, kPosMode);
  // One item of each group is checked for values 1 to 3; for any other value none is.
  plat::CheckMenuItem(period, kCmdToday, Check(state.period == 1));
  plat::CheckMenuItem(period, kCmdThisMonth, Check(state.period == 2));
  plat::CheckMenuItem(period, kCmdCustom, Check(state.period == 3));
  plat::CheckMenuItem(mode, kCmdPerDay, Check(state.mode == 1));
  plat::CheckMenuItem(mode, kCmdPerMonth, Check(state.mode == 2));
  plat::CheckMenuItem(mode, kCmdPerSession, Check(state.mode == 3));
  plat::CheckMenuItem(menu, kCmdChart, Check(state.chart));
  // A submenu missing at its position is left as it is.
  if (plat::HMenu sub = plat::GetSubMenu(menu, kPosPlans))
    Refill(sub, kCmdPlan, plans, state.subjectName, state.subjectKind == 2);
  if (plat::HMenu sub = plat::GetSubMenu(menu, kPosConnections))
    Refill(sub, kCmdConnection, connections, state.subjectName, state.subjectKind == 1);
}

}  // namespace report
