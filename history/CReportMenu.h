// The report's "菜单" menu: "时期", "方式", "资费", "连接", "导出...", "导出CSV..."
// and the chart mode "图表".
// When it opens, the plan and connection submenus are rebuilt from the
// model's lists and the current period, mode and subject are checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/Menu.h"

namespace report {

// Commands of the report's menu bar.
constexpr int kCmdToday = 8226;
constexpr int kCmdThisMonth = 8228;
constexpr int kCmdCustom = 8471;
constexpr int kCmdPerDay = 8488;
constexpr int kCmdPerMonth = 8487;
constexpr int kCmdPerSession = 8489;
constexpr int kCmdExport = 8496;
constexpr int kCmdExportCsv = 8500;
constexpr int kCmdChart = 8501;
// Ranges of 256 commands: plan i, connection i.
constexpr int kCmdPlan = 5120;
constexpr int kCmdConnection = 4352;
constexpr int kCmdRange = 256;

// Positions of the submenus in the menu.
constexpr int kPosPeriod = 0;
constexpr int kPosMode = 1;
constexpr int kPosPlans = 2;
constexpr int kPosConnections = 3;

// What the checks reflect.
struct MenuState {
  int period = 2;
  int mode = 3;
  int subjectKind = 0;
  std::u16string subjectName;
  bool chart = false;
};

// The menu with its fixed items and empty plan and connection submenus.
plat::HMenu CreateReportMenu();

// Refills the plan and connection submenus (at most 256 each; a plan
// without a name is left out) and sets every check mark.
void PrepareReportMenu(plat::HMenu menu, const MenuState& state, const std::vector<std::u16string>& plans,
                       const std::vector<std::u16string>& connections);

}  // namespace report
