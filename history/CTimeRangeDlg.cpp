/*
 * Lets the user choose a custom range with a date picker and a time picker for each end. The range
 * is set before the dialog runs through SetRange; otherwise both ends start at the current time.
 * OnInitDialog shows it in the pickers through Preset. Only OnOK reads it back, through
 * ReadPickers, which joins each picker pair into one local moment; cancelling leaves start_ and
 * end_ as they were set. Layout comes from the anchor table on init and on each resize once the
 * title exists.
 */
#include "history/CTimeRangeDlg.h"

#include "platform/base/Time.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogTables.h"
#include "ui/controls/Gradient.h"

namespace {

using plat::ControlKind;
using plat::WS_TABSTOP;
using plat::WS_VISIBLE;

// Sizes only: the anchor table places them.
const plat::DialogItem kItems[] = {
    {ControlKind::Static, CTimeRangeDlg::kStartLabel, u"开始时间：", {0, 0, 80, 22}, WS_VISIBLE},
    {ControlKind::DateTimePicker, CTimeRangeDlg::kStartDate, u"", {0, 0, 110, 24},
     WS_VISIBLE | WS_TABSTOP | plat::DTS_SHORTDATEFORMAT},
    {ControlKind::DateTimePicker, CTimeRangeDlg::kStartTime, u"", {0, 0, 110, 24},
     WS_VISIBLE | WS_TABSTOP | plat::DTS_TIMEFORMAT},
    {ControlKind::Static, CTimeRangeDlg::kEndLabel, u"结束时间：", {0, 0, 80, 22}, WS_VISIBLE},
    {ControlKind::DateTimePicker, CTimeRangeDlg::kEndDate, u"", {0, 0, 110, 24},
     WS_VISIBLE | WS_TABSTOP | plat::DTS_SHORTDATEFORMAT},
    {ControlKind::DateTimePicker, CTimeRangeDlg::kEndTime, u"", {0, 0, 110, 24},
     WS_VISIBLE | WS_TABSTOP | plat::DTS_TIMEFORMAT},
};

}  // namespace

CTimeRangeDlg::CTimeRangeDlg() : start_(plat::Now()), end_(start_) {
  SetTitle(u"选择时间范围");
  SetTemplate(kItems);
}

// The ends are stored as given, without being put in order.
void CTimeRangeDlg::SetRange(std::int64_t start, std::int64_t end) {
  start_ = start;
  end_ = end;
}

bool CTimeRangeDlg::ToVariantTime(std::int64_t t, double& out) {
  plat::SystemTime st;
  // The variant time is of the local moment, so the pickers show local date and time.
  return plat::TimeToLocal(t, st) && plat::SystemTimeToVariantTime(st, out);
}

std::int64_t CTimeRangeDlg::CombineDateAndTime(double dateVariant, double timeVariant) {
  plat::SystemTime date, time;
  // Either conversion failing yields -1, which ReadPickers treats as no answer.
  if (!plat::VariantTimeToSystemTime(dateVariant, date) || !plat::VariantTimeToSystemTime(timeVariant, time))
    return -1;
  plat::SystemTime local;
  // The date picker gives only the date and the time picker only the time of day: day 5 of month 3
  // and 14:30:00 make that local moment.
  local.year = date.year;
  local.month = date.month;
  local.day = date.day;
  local.hour = time.hour;
  local.minute = time.minute;
  local.second = time.second;
  return plat::LocalToTime(local);
}

void CTimeRangeDlg::Preset(int dateId, int timeId, std::int64_t t) {
  double vt = 0;
  // When the moment cannot be converted, both pickers keep their own initial value.
  if (!ToVariantTime(t, vt)) return;
  // Both pickers get the same value; the date picker shows its date part, the time picker its time
  // part.
  if (auto* date = GetItem<plat::DateTimePicker>(dateId)) date->SetVariantTime(vt);
  if (auto* time = GetItem<plat::DateTimePicker>(timeId)) time->SetVariantTime(vt);
}

std::int64_t CTimeRangeDlg::ReadPickers(int dateId, int timeId, std::int64_t fallback) const {
  auto* date = GetItem<plat::DateTimePicker>(dateId);
  auto* time = GetItem<plat::DateTimePicker>(timeId);
  double d = 0, t = 0;
  // A missing picker or an unreadable value returns the fallback, which OnOK passes as the current
  // end, so a failed read leaves that end unchanged.
  if (!date || !time || !date->GetVariantTime(d) || !time->GetVariantTime(t)) return fallback;
  const std::int64_t moment = CombineDateAndTime(d, t);
  return moment == -1 ? fallback : moment;
}

bool CTimeRangeDlg::OnInitDialog() {
  // The title height follows the screen DPI; the width is only a starting size until LayoutDialog
  // places it.
  title_.CreateControl(GetHwnd(), kTitle, {0, 0, 240, plat::ScaleForDpi(22)}, WS_VISIBLE | kSsLeft,
                       u"选择时间范围");
  split_.CreateControl(GetHwnd(), kSplit, {0, 0, 240, 1}, WS_VISIBLE);
  // A 24-hour format with seconds lets the chosen second reach CombineDateAndTime.
  for (int id : {kStartTime, kEndTime})
    if (auto* time = GetItem<plat::DateTimePicker>(id)) time->SetFormat(u"HH:mm:ss");
  // Presetting needs the pickers to exist, so it happens here rather than in SetRange.
  Preset(kStartDate, kStartTime, start_);
  Preset(kEndDate, kEndTime, end_);
  CreateSoftKeys({u"确定", plat::IDOK, nullptr}, {u"取消", plat::IDCANCEL, nullptr});
  LayoutDialog(kLayoutTimeRangeDlg, 0, GetHwnd());
  return true;
}

void CTimeRangeDlg::OnSize(int, int) {
  // OnSize can arrive before OnInitDialog has created the title; layout is skipped until then.
  if (title_.GetHwnd()) LayoutDialog(kLayoutTimeRangeDlg, 0, GetHwnd());
}

void CTimeRangeDlg::OnOK() {
  start_ = ReadPickers(kStartDate, kStartTime, start_);
  // Both ends are stored before the dialog ends, so the caller can read them once the modal run
  // returns IDOK.
  end_ = ReadPickers(kEndDate, kEndTime, end_);
  EndDialog(plat::IDOK);
}

plat::LResult CTimeRangeDlg::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  // Vertical scroll messages go to HandleVScroll and are not passed on to the base Dialog.
  if (message == kMsgVScroll) {
    HandleVScroll(plat::LowWord(wParam), plat::HighWord(wParam), GetHwnd());
    return 0;
  }
  return plat::Dialog::HandleMessage(message, wParam, lParam);
}
