/*
 * Connection page. It builds its controls from the item table and adds a title bar, a separator
 * and a status picture. On each Refresh it asks the model whether the item's session is active,
 * and that answer picks the button text, the picture and the session figures. The figures are
 * display templates expanded against the model; while the connection is idle, fixed idle texts
 * replace the session lines and the address. The dial button sends a dial or hang-up request
 * through the sheet and sets its text from the reply.
 */
#include "app/CMainWindowEntry.h"

#include <string>

#include "app/CMainWindowFigures.h"
#include "app/CMainWindowIds.h"
#include "app/FrameIds.h"
#include "monitor/CDataCenter.h"
#include "platform/controls/Button.h"
#include "platform/controls/Notifications.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "ui/layout/DialogTables.h"
#include "ui/controls/Gradient.h"

namespace {

using plat::ControlKind;
using plat::WS_TABSTOP;
using plat::WS_VISIBLE;
using namespace mainwnd;

// These are the two steady button texts and the two shown while a request is running.
constexpr char16_t kDial[] = u"拨号连接";
constexpr char16_t kHangUp[] = u"挂断连接";
constexpr char16_t kDialling[] = u"正在拨号...";
constexpr char16_t kHangingUp[] = u"正在挂断...";

const plat::DialogItem kEntryItems[] = {
    {ControlKind::Static, kCurrentLabels, u"当前流量：\n发送：\n接收：\n当前时长：\n速度：", {0, 0, 64, 80}, WS_VISIBLE},
    {ControlKind::Static, kCurrentFigures, u"", {0, 0, 100, 80}, WS_VISIBLE},
    {ControlKind::Static, kAddress, u"", {0, 0, 200, 16}, WS_VISIBLE},
    {ControlKind::Button, kDialButton, kDial, {0, 0, 84, 22}, WS_VISIBLE | WS_TABSTOP},
    {ControlKind::Static, kTodayLabels, u"当日流量：\n当日时长：", {0, 0, 64, 32}, WS_VISIBLE},
    {ControlKind::Static, kTodayFigures, u"", {0, 0, 100, 32}, WS_VISIBLE},
    {ControlKind::Static, kMonthLabels, u"当月流量：\n当月时长：", {0, 0, 64, 32}, WS_VISIBLE},
    {ControlKind::Static, kMonthFigures, u"", {0, 0, 100, 32}, WS_VISIBLE},
};

}  // namespace

CMainWindowEntry::CMainWindowEntry() : CMainWindowBase(kLayoutMainWindowEntry) {
  SetTitle(u"连接");
  SetTemplate(kEntryItems);
}

CMainWindowEntry::~CMainWindowEntry() {
  if (GetHwnd()) Destroy();  // the picture goes before its images
}

// Because of the short-circuit, the base stores the item only when it is a connection. A refused
// item leaves the previous one in place.
bool CMainWindowEntry::SetItem(const MainShowItem& item) {
  return item.type == kItemConnection && CMainWindowBase::SetItem(item);
}

void CMainWindowEntry::CreateControls() {
  status_.Load();
  const plat::Image* idle = status_.Idle();
  // The picture control is sized to the idle image, or 32 by 32 when that image did not load.
  int w = idle ? idle->Width() : 32, h = idle ? idle->Height() : 32;
  // The title starts from the item held at creation; Reload rewrites it later.
  title_.CreateControl(GetHwnd(), kTitle, {0, 0, 100, plat::ScaleForDpi(20)}, WS_VISIBLE | kSsLeft, Item().id);
  separator_.CreateControl(GetHwnd(), kSeparator, {0, 0, 100, 1}, WS_VISIBLE);
  picture_.CreateControl(GetHwnd(), kStatusPicture, {0, 0, w, h}, WS_VISIBLE);
  if (auto* button = GetItem<plat::Button>(kDialButton)) button->SetTextColor(plat::Rgb(0, 0, 255));
}

void CMainWindowEntry::Reload() {
  SetControlText(kTitle, Item().id);
  Refresh();
}

// IsSessionActive returns a number, and any nonzero value counts as active.
bool CMainWindowEntry::IsActive() { return Model() && Model()->IsSessionActive(Item().id.c_str()) != 0; }

void CMainWindowEntry::Refresh() {
  if (!Model() || !GetHwnd()) return;
  const std::u16string& n = Item().id;
  const bool active = IsActive();
  const std::u16string button = plat::GetWindowText(GetDlgItem(kDialButton));
  if (active && button != kHangUp) SetControlText(kDialButton, kHangUp);
  if (!active && button != kDial) SetControlText(kDialButton, kDial);
  picture_.SetImage(status_.For(active));
  // While idle, the figures column shows four empty lines and then "尚未连接", which sits beside the
  // fifth label, "速度：".
  SetControlText(kCurrentFigures, active ? ExpandFigures(figures::SessionFigures(n)) : figures::IdleSessionFigures());
  SetControlText(kAddress, active ? ExpandFigures(figures::AddressLine(n, true)) : figures::IdleAddressLine());
  SetControlText(kTodayFigures, ExpandFigures(figures::TodayFigures(n)));
  SetControlText(kMonthFigures, ExpandFigures(figures::MonthFigures(n)));
}

bool CMainWindowEntry::OnCommand(int id, int code, plat::Hwnd control) {
  if (id == kDialButton && code == plat::BN_CLICKED) {
    DialOrHangUp();
    return true;
  }
  return CMainWindowBase::OnCommand(id, code, control);
}

void CMainWindowEntry::DialOrHangUp() {
  if (!Model() || !GetSheet()) return;
  plat::Hwnd button = GetDlgItem(kDialButton);
  const std::u16string name = Item().id;  // the request may replace the item
  const auto argument = reinterpret_cast<plat::LParam>(name.c_str());
  // The button stays disabled for the whole request, so a second click cannot start another one.
  // UpdateWindow paints the in-progress text before the request begins.
  plat::EnableWindow(button, false);
  if (!IsActive()) {
    SetControlText(kDialButton, kDialling);
    plat::UpdateWindow(button);
    const bool dialled = Request(frame::kDial, argument) != 0;
    // A nonzero reply means the dial went through, and the button then offers hang-up. A zero
    // reply, including the case with no sheet window, puts "拨号连接" back.
    SetControlText(kDialButton, dialled ? kHangUp : kDial);
  } else {
    SetControlText(kDialButton, kHangingUp);
    plat::UpdateWindow(button);
    const bool released = Request(frame::kHangUp, argument) != 0;
    // A nonzero reply means the line was released; otherwise the button keeps offering "挂断连接".
    SetControlText(kDialButton, released ? kDial : kHangUp);
  }
  plat::EnableWindow(button, true);
}
