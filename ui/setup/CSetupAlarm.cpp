/*
 * A settings page with two alarms, each a check box that enables its number field. The controls
 * are created, loaded from the record, and re-enabled whenever a box is clicked. Read checks both
 * fields into a given record. OnKillActive checks a copy and keeps the page with a message on
 * refusal, and OnApply writes the copy back only when both fields pass.
 */
#include "ui/setup/CSetupAlarm.h"

#include "platform/base/Format.h"
#include "platform/controls/Notifications.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "ui/layout/DialogTables.h"
#include "ui/setup/CSetupRules.h"

namespace {
constexpr int kTitle = 8212;
constexpr int kDayOn = 8330;
constexpr int kDayLabel = 8331;
constexpr int kDayValue = 8332;
constexpr int kDayUnit = 8333;
constexpr int kSessionOn = 8334;
constexpr int kSessionLabel = 8335;
constexpr int kSessionValue = 8336;
constexpr int kSessionUnit = 8337;

constexpr char16_t kDayRefusal[] = u"每日流量提醒必须为正整数";
constexpr char16_t kSessionRefusal[] = u"在线时长提醒必须为正整数";
}  // namespace

CSetupAlarm::CSetupAlarm(SettingsRecord* record) : CSetupPage(kLayoutSetupAlarm, u"提醒", record) {}

// Creation order sets the stacking order, which CWindowLayoutHost::MoveFocus uses as tab order.
// The sizes are starting sizes; the alarm table then places the controls.
void CSetupAlarm::CreateControls() {
  plat::Hwnd me = GetHwnd();
  const std::uint32_t tab = plat::WS_VISIBLE | plat::WS_TABSTOP;
  title_.CreateControl(me, kTitle, SetupRect(228, 22), plat::WS_VISIBLE, u"流量与时长提醒");
  dayOn_.CreateControl(me, kDayOn, SetupRect(228, 20), tab, u"每日流量提醒");
  dayLabel_.CreateControl(me, kDayLabel, SetupRect(120, 22), plat::WS_VISIBLE | plat::SS_RIGHT, u"当日流量超过：");
  dayValue_.CreateControl(me, kDayValue, SetupRect(56, 22), tab | plat::ES_NUMBER);
  dayUnit_.CreateControl(me, kDayUnit, SetupRect(32, 22), plat::WS_VISIBLE, u"MB");
  sessionOn_.CreateControl(me, kSessionOn, SetupRect(228, 20), tab, u"在线时长提醒");
  sessionLabel_.CreateControl(me, kSessionLabel, SetupRect(120, 22), plat::WS_VISIBLE | plat::SS_RIGHT,
                              u"单次在线超过：");
  sessionValue_.CreateControl(me, kSessionValue, SetupRect(56, 22), tab | plat::ES_NUMBER);
  sessionUnit_.CreateControl(me, kSessionUnit, SetupRect(32, 22), plat::WS_VISIBLE, u"分钟");
}

void CSetupAlarm::LoadControls() {
  const SettingsRecord& r = *Record();
  dayOn_.SetCheck(r.flowAlerm ? plat::BST_CHECKED : plat::BST_UNCHECKED);
  // A stored value of 0 or less shows an empty field.
  dayValue_.SetText(r.flowAlermValve > 0 ? plat::Format(u"%d", r.flowAlermValve) : u"");
  sessionOn_.SetCheck(r.onlineAlerm ? plat::BST_CHECKED : plat::BST_UNCHECKED);
  sessionValue_.SetText(r.onlineAlermValve > 0 ? plat::Format(u"%d", r.onlineAlermValve) : u"");
  ApplyEnableRule();
}

// Runs on load and on each click of either box, so a value field is editable only while its box is
// checked.
void CSetupAlarm::ApplyEnableRule() {
  plat::EnableWindow(dayValue_.GetHwnd(), dayOn_.GetCheck() == plat::BST_CHECKED);
  plat::EnableWindow(sessionValue_.GetHwnd(), sessionOn_.GetCheck() == plat::BST_CHECKED);
}

bool CSetupAlarm::OnCommand(int id, int code, plat::Hwnd control) {
  if (code == plat::BN_CLICKED && (id == kDayOn || id == kSessionOn)) {
    ApplyEnableRule();
    return true;
  }
  // Other commands go to the base page.
  return CSetupPage::OnCommand(id, code, control);
}

std::u16string CSetupAlarm::Read(SettingsRecord& out) {
  // The session field is checked only when the day field passes, so only the first refusal is
  // reported.
  std::u16string refusal = CheckAlarmField(dayOn_.GetCheck() == plat::BST_CHECKED, dayValue_.GetText(), kDayRefusal,
                                           out.flowAlerm, out.flowAlermValve);
  if (refusal.empty())
    refusal = CheckAlarmField(sessionOn_.GetCheck() == plat::BST_CHECKED, sessionValue_.GetText(), kSessionRefusal,
                              out.onlineAlerm, out.onlineAlermValve);
  return refusal;
}

bool CSetupAlarm::OnKillActive() {
  // Before the controls are loaded there is nothing to check. The check runs on a copy, so leaving
  // the page never changes the record.
  if (!Loaded()) return true;
  SettingsRecord probe = *Record();
  const std::u16string refusal = Read(probe);
  if (refusal.empty()) return true;
  plat::MessageBox(DialogOwner(), refusal, u"Bytrove", plat::MB_OK | plat::MB_ICONINFORMATION);
  return false;
}

void CSetupAlarm::OnApply() {
  if (!Loaded()) return;
  // The record is replaced only when both fields pass, so a refused field leaves it entirely as it
  // was.
  SettingsRecord read = *Record();
  if (Read(read).empty()) *Record() = read;
}
