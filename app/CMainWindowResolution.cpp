/*
 * Tariff-plan page. Reload finds the plan in the model's plan store under the model lock and lists
 * the plan's connections that the model knows. Refresh expands the month, cost and forecast
 * templates and updates the usage bar. When a listed connection is online, Refresh also swaps the
 * list for the session group showing that connection. The hang-up button and the list rows send
 * requests to the frame through the sheet. The "菜单" popup gains a plan-comparison entry, which
 * opens CResolutionCompare modally.
 */
#include "app/CMainWindowResolution.h"

#include <algorithm>
#include <string>

#include "app/CBytroveApp.h"
#include "app/CMainWindowFigures.h"
#include "app/CMainWindowIds.h"
#include "app/CMainWindowResources.h"
#include "app/FrameIds.h"
#include "monitor/CDataCenter.h"
#include "platform/controls/Button.h"
#include "platform/controls/Notifications.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Paint.h"
#include "platform/win/Resource.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/base/Time.h"
#include "platform/controls/PropertySheet.h"
#include "tariff/CResolutionCompare.h"
#include "tariff/PlanStore.h"
#include "ui/layout/DialogTables.h"
#include "ui/controls/Gradient.h"
#include "ui/controls/ListRows.h"

namespace {

using plat::ControlKind;
using plat::WS_TABSTOP;
using plat::WS_VISIBLE;
using namespace mainwnd;

// Steady and in-progress texts of the hang-up button.
constexpr char16_t kHangUpText[] = u"挂断";
constexpr char16_t kHangingUp[] = u"正在挂断...";

const plat::DialogItem kResolutionItems[] = {
    {ControlKind::Static, kPlanMonth, u"", {0, 0, 200, 32}, WS_VISIBLE},
    {ControlKind::Static, kPlanCost, u"", {0, 0, 200, 32}, WS_VISIBLE},
    {ControlKind::Static, kPlanForecast, u"", {0, 0, 200, 32}, WS_VISIBLE},
    {ControlKind::Static, kSessionLine, u"", {0, 0, 150, 18}, WS_VISIBLE},
    {ControlKind::Static, kSessionLabels, u"当前流量：\n发送：\n接收：\n当前时长：\n速度：", {0, 0, 64, 80}, WS_VISIBLE},
    {ControlKind::Static, kSessionFigures, u"", {0, 0, 100, 80}, WS_VISIBLE},
    {ControlKind::Static, kAddress, u"", {0, 0, 200, 16}, WS_VISIBLE},
    {ControlKind::Button, kHangUpButton, kHangUpText, {0, 0, 48, 22}, WS_VISIBLE | WS_TABSTOP},
};

// The session group: shown while one of the plan's connections is online.
constexpr int kSessionGroup[] = {kSessionPicture, kSessionLine, kSessionLabels, kSessionFigures, kAddress,
                                 kHangUpButton};

}  // namespace

CMainWindowResolution::CMainWindowResolution() : CMainWindowBase(kLayoutMainWindowResolution) {
  SetTitle(u"资费");
  SetTemplate(kResolutionItems);
}

CMainWindowResolution::~CMainWindowResolution() {
  if (GetHwnd()) Destroy();  // the picture goes before its images
}

// As on the connection page, a refused item leaves the stored one unchanged.
bool CMainWindowResolution::SetItem(const MainShowItem& item) {
  return item.type == kItemPlan && CMainWindowBase::SetItem(item);
}

void CMainWindowResolution::CreateControls() {
  status_.Load();
  const plat::Image* connected = status_.Connected();
  // The picture is sized to the connected image, or 32 by 32 when it did not load; it is the only
  // image this page's picture shows.
  int w = connected ? connected->Width() : 32, h = connected ? connected->Height() : 32;
  title_.CreateControl(GetHwnd(), kTitle, {0, 0, 100, plat::ScaleForDpi(20)}, WS_VISIBLE | kSsLeft, PlanText(plan_.name));
  separator_.CreateControl(GetHwnd(), kSeparator, {0, 0, 100, 1}, WS_VISIBLE);
  bar_.CreateControl(GetHwnd(), kUsageBar, {0, 0, 100, plat::ScaleForDpi(18)}, WS_VISIBLE);
  list_.CreateControl(GetHwnd(), kConnList, {0, 0, 100, plat::ScaleForDpi(60)}, WS_VISIBLE | WS_TABSTOP);
  RegisterMainWindowResources();
  // The list icon follows the screen size.
  list_.SetIcon(plat::LoadIcon(plat::GetModuleHandle(),
                               CBytroveApp::IsLargeScreen() ? kIconConnListLarge : kIconConnList));
  picture_.CreateControl(GetHwnd(), kSessionPicture, {0, 0, w, h}, WS_VISIBLE);
  picture_.SetImage(connected);
  if (auto* button = GetItem<plat::Button>(kHangUpButton)) button->SetTextColor(plat::Rgb(0, 0, 255));
  // A plan page's menu compares the plans on its traffic.
  if (MainMenu()) plat::InsertMenu(MainMenu(), 0, plat::MF_BYPOSITION | plat::MF_STRING, kCmdPlanCompare, u"资费比较");
}

void CMainWindowResolution::Reload() {
  // The page starts again from an empty list and an empty plan. A plan that can no longer be found
  // therefore leaves the page blank rather than stale.
  list_.ResetContent();
  plan_ = TariffPlan{};
  if (CDataCenter* model = Model()) {
    model->Lock();
    // The plan the page's figures expand: the last one of that name,
    // letter case ignored.
    if (PlanStore* plans = model->Plans()) plan_ = plans->GetByIndex(plans->FindLastNoCase(Item().id));
    // Only slots with a name that the model still has as a connection are listed.
    for (const auto& slot : plan_.Connection) {
      std::u16string name(PlanText(slot));
      if (!name.empty() && model->HasConnection(name.c_str())) list_.AddString(name);
    }
    // The plan lookup and every connection check are read under one lock.
    model->Unlock();
  }
  if (list_.GetCount() > 0) list_.SetCurSel(0);
  SetControlText(kTitle, PlanText(plan_.name));
  Refresh();
}

// The first listed connection with an active session wins. The result is empty with no model or
// when no listed connection is active.
std::u16string CMainWindowResolution::ActiveConnection() {
  if (!Model()) return {};
  for (int i = 0; i < list_.GetCount(); ++i) {
    std::u16string name = list_.GetString(i);
    if (Model()->IsSessionActive(name.c_str())) return name;
  }
  return {};
}

void CMainWindowResolution::Refresh() {
  if (!Model() || !GetHwnd()) return;
  const std::u16string p(PlanText(plan_.name));
  const std::u16string active = ActiveConnection();
  SetControlText(kPlanMonth, ExpandFigures(figures::PlanMonthFigures(plan_)));
  UpdateUsageBar();
  SetControlText(kPlanCost, ExpandFigures(figures::PlanCost(p)));
  SetControlText(kPlanForecast, ExpandFigures(figures::PlanForecast(p)));
  // When nothing is online the group is hidden, and its fields keep their last text until a
  // session shows again.
  ShowSessionGroup(!active.empty());
  if (active.empty()) return;
  picture_.SetImage(status_.Connected());
  SetControlText(kSessionLine, figures::SessionLine(active));
  SetControlText(kSessionFigures, ExpandFigures(figures::SessionFigures(active)));
  SetControlText(kAddress, ExpandFigures(figures::AddressLine(active, false)));
}

void CMainWindowResolution::UpdateUsageBar() {
  const std::u16string share = ExpandFigures(figures::PlanUsage(PlanText(plan_.name)));
  // The bar changes only when UsageBarUpdate reports a move beyond its step, and even then only if
  // the clamped position or the label differs. For example, with the bar at 42.0, "42.1%" differs
  // by 0.1, which is within kBarStep, so nothing changes unless the bar is showing kNoAllowance.
  if (auto update = figures::UsageBarUpdate(share, bar_.GetPos(), bar_.GetText());
      update && (std::clamp(update->pos, 0.0, 100.0) != bar_.GetPos() || update->label != bar_.GetText()))
    bar_.SetPos(update->pos, update->label, true);
  // The colour is set on every refresh: red (255) once the share reads above 100, otherwise 0.
  bar_.SetBarTextColor(figures::UsageBarTextColour(share), true);
}

void CMainWindowResolution::ShowSessionGroup(bool show) {
  const bool listShown = plat::IsWindowVisible(list_.GetHwnd());
  // Returns early when the list and the session line already match the requested state, so Layout
  // runs only on a change.
  if (listShown == !show && plat::IsWindowVisible(GetDlgItem(kSessionLine)) == show) return;
  plat::ShowWindow(list_.GetHwnd(), show ? plat::SW_HIDE : plat::SW_SHOW);
  for (int id : kSessionGroup) plat::ShowWindow(GetDlgItem(id), show ? plat::SW_SHOW : plat::SW_HIDE);
  // Hidden controls are left where they were: the shown ones are placed anew.
  Layout();
}

bool CMainWindowResolution::OnCommand(int id, int code, plat::Hwnd control) {
  if (id == kHangUpButton && code == plat::BN_CLICKED) {
    HangUp();
    return true;
  }
  if (id == kCmdPlanCompare) {
    OpenPlanComparison();
    return true;
  }
  return CMainWindowBase::OnCommand(id, code, control);
}

void CMainWindowResolution::OpenPlanComparison() {
  CDataCenter* model = Model();
  if (!model) return;
  model->Lock();
  PlanStore* plans = model->Plans();
  // The plan is looked up again by name in the current store; when it is gone (-1), no dialog
  // opens.
  const int index = plans ? plans->FindLastNoCase(PlanText(plan_.name)) : -1;
  model->Unlock();
  if (index < 0) return;
  // The lock is released before the modal dialog, which receives the model and the index.
  CResolutionCompare dialog(*model, index, plat::Now());
  plat::PropertySheet* sheet = GetSheet();
  // The dialog's owner is the sheet window when it exists, otherwise the page.
  dialog.DoModal(sheet && sheet->GetHwnd() ? sheet->GetHwnd() : GetHwnd());
}

void CMainWindowResolution::HangUp() {
  // Hangs up only the first active listed connection.
  const std::u16string active = ActiveConnection();
  if (active.empty()) return;
  SetControlText(kHangUpButton, kHangingUp);
  plat::UpdateWindow(GetDlgItem(kHangUpButton));
  Request(frame::kHangUp, reinterpret_cast<plat::LParam>(active.c_str()));
  // The reply is not read, so the button returns to "挂断" whatever the outcome.
  SetControlText(kHangUpButton, kHangUpText);
}

void CMainWindowResolution::OnListRow(std::uint32_t message, int index) {
  if (index < 0 || index >= list_.GetCount()) return;  // a row that has gone meanwhile
  // The name is copied first, so the pointer passed stays valid for the whole request.
  const std::u16string name = list_.GetString(index);
  // Showing the connection may take this page away: nothing of the page is
  // touched after the request.
  Request(message == kMsgConnRowChosen ? frame::kShowConnection : frame::kDial,
          reinterpret_cast<plat::LParam>(name.c_str()));
}

plat::LResult CMainWindowResolution::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  // Both list messages carry the row index in wParam. A chosen row opens that connection's page;
  // the other message dials it.
  if (message == kMsgConnRowChosen || message == kMsgConnRowDial) {
    OnListRow(message, static_cast<int>(wParam));
    return 0;
  }
  return CMainWindowBase::HandleMessage(message, wParam, lParam);
}
