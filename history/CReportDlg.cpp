/*
 * Runs the report dialog for one subject, a connection or a plan, over a period (today, this month
 * or a custom range), grouped per day, month or session. Refill is the path that turns this state
 * into what is shown: it recomputes the range, updates the title, reads records through
 * CReportSource into CReportRows, and stores rows_ and totalText_ for the list, the total line and
 * the text export. Menu commands change period_, mode_ or the subject and then call Refill. The
 * menu is rebuilt from the current state each time it pops up, with plan and connection names read
 * under the model's lock.
 */
#include "history/CReportDlg.h"

#include <algorithm>

#include "history/CBrowseFolderDlg.h"
#include "history/CReportCsvExport.h"
#include "history/CReportExport.h"
#include "history/CReportMenu.h"
#include "history/CReportSource.h"
#include "history/CTimeRangeDlg.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Format.h"
#include "platform/base/Time.h"
#include "platform/controls/ListView.h"
#include "platform/controls/StaticText.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paint.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "tariff/PlanStore.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogTables.h"
#include "ui/controls/Gradient.h"

namespace {

using plat::ControlKind;
using plat::WS_TABSTOP;
using plat::WS_VISIBLE;

constexpr std::u16string_view kProduct = u"Bytrove";
constexpr char16_t kNothingToExport[] = u"没有可导出的记录！";

// The height the total line needs to show all of its text wrapped at the
// given width, at least one line.
int TotalLineHeight(std::u16string_view text, int width) {
  // Measured on a 1x1 off-screen surface with the system font. DT_CALCRECT only sets each
  // rectangle's height; nothing is drawn.
  plat::MemorySurface measure(1, 1);
  plat::Painter& p = measure.GetPainter();
  p.SelectFont(plat::GetSystemFont());
  plat::Rect one{0, 0, width, 0};
  p.DrawText(u"总", one, plat::DT_CALCRECT | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
  plat::Rect all{0, 0, width, 0};
  if (!text.empty()) p.DrawText(text, all, plat::DT_CALCRECT | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
  // The single-line height of a sample glyph is the floor, so an empty total still gets one line.
  return std::max(one.Height(), all.Height());
}

// The list is the program's own control, created with the dialog.
const plat::DialogItem kItems[] = {
    {ControlKind::Static, CDetailDlg::kTotal, u"", {0, 0, 240, 20}, WS_VISIBLE},
};

struct Column {
  const char16_t* text;
  int width;
  int format;
};
// Widths are in unscaled units; OnInitDialog passes each one through ScaleForDpi.
const Column kColumns[kReportColumns] = {
    {u"时间", 130, plat::LVCFMT_LEFT}, {u"时长", 65, plat::LVCFMT_RIGHT}, {u"流量", 70, plat::LVCFMT_RIGHT},
    {u"发送", 70, plat::LVCFMT_RIGHT}, {u"接收", 70, plat::LVCFMT_RIGHT}, {u"连接", 60, plat::LVCFMT_LEFT},
};

// The name of connection i of the statistics table; empty past the end.
std::u16string ConnectionNameAt(CDataCenter& model, int i) {
  // Asked twice. The first call, with no buffer, gives the length including the terminator, where
  // 1 or less means no name. If the second result differs from the first, an empty name is
  // returned rather than a partial one.
  const int needed = model.GetConnectionName(i, nullptr, 0);
  if (needed <= 1) return {};
  std::u16string name(static_cast<std::size_t>(needed), u'\0');
  if (model.GetConnectionName(i, name.data(), needed) != needed) return {};
  name.pop_back();  // the terminator
  return name;
}

}  // namespace

// The range and title are set before the window exists, so GetTitle has the text when OnInitDialog
// creates the title control.
CDetailDlg::CDetailDlg(CDataCenter* model) : model_(model) {
  SetTemplate(kItems);
  ComputeRange();
  SetTitle(ReportTitle(mode_, subjectName_, period_));
}

// Does not refill: callers either follow it with Refill or set the subject before the dialog
// opens.
void CDetailDlg::SetSubject(int kind, const std::u16string& name) {
  subjectKind_ = kind;
  subjectName_ = name;
}

void CDetailDlg::SetCustomRange(std::int64_t start, std::int64_t end) {
  // Switching to kReportCustom makes ComputeRange keep this range on later refills.
  period_ = kReportCustom;
  start_ = start;
  end_ = end;
}

void CDetailDlg::ComputeRange() {
  if (period_ == kReportCustom) return;
  CReportSource source(model_);
  // Without a model the billing period starts on day 1. When ReportRange fails, the previous range
  // stays.
  const int day = model_ ? source.SettlementDay(subjectKind_, subjectName_) : 1;
  std::int64_t start = 0, end = 0;
  if (ReportRange(period_, plat::Now(), day, start, end)) {
    start_ = start;
    end_ = end;
  }
}

void CDetailDlg::Refill() {
  ComputeRange();
  const std::u16string title = ReportTitle(mode_, subjectName_, period_);
  SetTitle(title);
  if (GetHwnd()) {
    plat::SetWindowText(GetHwnd(), title);
    plat::SetWindowText(title_.GetHwnd(), title);
    plat::InvalidateRect(title_.GetHwnd(), nullptr, true);
  }
  CReportRows rows(mode_);
  // With no model, no kind or no name, the list is emptied and the total is computed from no rows.
  if (model_ && subjectKind_ != 0 && !subjectName_.empty()) {
    std::vector<std::u16string> slotNames;
    CReportSource source(model_);
    for (const CReportSource::Entry& e : source.Read(subjectKind_, subjectName_, start_, end_, slotNames)) {
      // The connection column names the connection for a connection subject. For a plan in
      // per-session mode it names the slot each record came from, by a bounds-checked index into
      // slotNames. Otherwise it is left empty.
      std::u16string_view shown;
      if (subjectKind_ == kReportConnection)
        shown = subjectName_;
      else if (mode_ == kReportPerSession && e.slot >= 0 && e.slot < static_cast<int>(slotNames.size()))
        shown = slotNames[e.slot];
      rows.Feed(e.record, shown);
    }
  }
  rows.Flush();
  rows_ = rows.TakeRows();
  // totalText_ is kept for FitTotalLine and for the text export.
  totalText_ = ReportTotalLine(rows.TotalFlow(), rows.TotalTime());
  ShowRows();
  ShowChart();
}

void CDetailDlg::ShowChart() {
  if (!chartMode_ || !chart_.GetHwnd()) return;
  // The dialog's title names what the chart shows.
  chart_.SetChart(ReportDialogChart(model_, {subjectKind_, subjectName_, mode_, start_, end_}, u""));
}

void CDetailDlg::SetChartMode(bool on) {
  // The mode is kept even before the window exists; OnInitDialog applies it once the controls are
  // made.
  chartMode_ = on;
  if (!GetHwnd()) return;
  // The chart lies over the list's rectangle, so one is hidden when the other is shown.
  plat::ShowWindow(GetDlgItem(kList), on ? plat::SW_HIDE : plat::SW_SHOW);
  plat::ShowWindow(chart_.GetHwnd(), on ? plat::SW_SHOW : plat::SW_HIDE);
  ShowChart();
}

void CDetailDlg::ShowRows() {
  auto* list = GetItem<plat::ListView>(kList);
  if (!list) return;
  list->DeleteAllItems();
  for (const ReportRow& row : rows_) {
    // Each row must carry kReportColumns cells: cell 0 is the item text and the rest go to
    // subitems 1 onward.
    const int item = list->InsertItem(list->GetItemCount(), row.cells[0]);
    for (int c = 1; c < kReportColumns; ++c) list->SetItemText(item, c, row.cells[c]);
  }
  if (auto* total = GetItem<plat::StaticText>(kTotal)) total->SetText(totalText_);
  FitTotalLine();
}

// The total line is never cut: it takes the lines its text wraps into at
// the width the layout gives it, and the list above takes what is left.
void CDetailDlg::FitTotalLine() {
  const plat::Hwnd total = GetHwnd() ? plat::GetDlgItem(GetHwnd(), kTotal) : 0;
  if (!total) return;
  plat::Rect now;
  plat::GetClientRect(total, now);
  const int wanted = TotalLineHeight(totalText_, now.Width());
  // Skipping an unchanged height avoids rerunning the layout on every refill and resize.
  if (wanted == now.Height()) return;
  plat::SetWindowPos(total, 0, 0, 0, now.Width(), wanted, plat::SWP_NOMOVE | plat::SWP_NOZORDER);
  // The new height changes where the layout puts the list, so the whole dialog is laid out again.
  LayoutDialog(kLayoutDetailDlg, 0, GetHwnd());
  if (chart_.GetHwnd()) chart_.PlaceOver(GetDlgItem(kList));  // the chart covers the list wherever it went
}

bool CDetailDlg::ChooseRange(std::int64_t& start, std::int64_t& end) {
  CTimeRangeDlg dlg;
  // start and end change only when the user confirms with OK.
  dlg.SetRange(start, end);
  if (dlg.DoModal(GetHwnd()) != plat::IDOK) return false;
  start = dlg.Start();
  end = dlg.End();
  return true;
}

std::u16string CDetailDlg::ChooseExportFolder() {
  CBrowseFolderDlg dlg;
  // Cancel yields an empty path, which both exports treat as doing nothing.
  if (dlg.DoModal(GetHwnd()) != plat::IDOK) return {};
  return dlg.Path();
}

// Nothing is written from an empty list; the user learns why rather than
// seeing nothing. False then.
bool CDetailDlg::AnythingToExport() {
  if (!rows_.empty()) return true;
  plat::MessageBox(GetHwnd(), kNothingToExport, kProduct, plat::MB_OK | plat::MB_ICONINFORMATION);
  return false;
}

void CDetailDlg::TellExportOutcome(ReportExportResult outcome, const std::u16string& written) {
  std::u16string text;
  switch (outcome) {
    case kExportCannotOpen:
      text = plat::Format(u"无法打开文件！\n%s", written);
      break;
    case kExportWriteFailed:
      // A full or failing store leaves a cut file: say so rather than
      // claiming it was saved.
      text = plat::Format(u"文件保存失败！\n%s", written);
      break;
    case kExportWritten:
      text = plat::Format(u"文件保存成功！\n文件已保存到：%s", written);
      break;
  }
  plat::MessageBox(GetHwnd(), text, kProduct, plat::MB_OK | plat::MB_ICONINFORMATION);
}

void CDetailDlg::Export() {
  if (!AnythingToExport()) return;
  const std::u16string chosen = ChooseExportFolder();
  if (chosen.empty()) return;
  // The text export writes the rows as already shown, with the subject and range in its header,
  // together with totalText_.
  ReportExportHeader header;
  header.subjectKind = subjectKind_;
  header.subjectName = subjectName_;
  header.rangeStart = start_;
  header.rangeEnd = end_;
  std::u16string written;
  TellExportOutcome(WriteReportExport(chosen, ReportExportText(header, rows_, totalText_), written), written);
}

void CDetailDlg::ExportCsv() {
  if (!AnythingToExport()) return;
  const std::u16string chosen = ChooseExportFolder();
  if (chosen.empty()) return;
  std::u16string written;
  // The CSV rereads the records for the same subject, mode and range because it needs each
  // bucket's raw figures and connection, not only rows_. The emptiness check above is still made
  // on rows_.
  const std::string text =
      ReportCsvText(ReadReportDialogRows(model_, {subjectKind_, subjectName_, mode_, start_, end_}), mode_);
  TellExportOutcome(WriteReportCsv(chosen, text, written), written);
}

std::vector<std::u16string> CDetailDlg::PlanNames() {
  std::vector<std::u16string> names;
  if (!model_) return names;
  // Held while the plan table is walked, so the count and the entries come from one state.
  model_->Lock();
  if (PlanStore* plans = model_->Plans())
    for (int i = 0; i < plans->Count(); ++i) names.emplace_back(PlanText(plans->GetByIndex(i).name));
  model_->Unlock();
  return names;
}

std::vector<std::u16string> CDetailDlg::ConnectionNames() {
  std::vector<std::u16string> names;
  if (!model_) return names;
  model_->Lock();
  const int count = model_->GetConnectionCount();
  // Entries keep their index even when a name is empty, so position i matches command
  // kCmdConnection + i in OnCommand.
  for (int i = 0; i < count; ++i) names.push_back(ConnectionNameAt(*model_, i));
  model_->Unlock();
  return names;
}

bool CDetailDlg::OnInitDialog() {
  list_.CreateControl(GetHwnd(), kList, {0, 0, plat::ScaleForDpi(240), plat::ScaleForDpi(200)},
                      WS_VISIBLE | WS_TABSTOP | plat::LVS_REPORT | plat::LVS_SINGLESEL | plat::LVS_SHOWSELALWAYS);
  title_.CreateControl(GetHwnd(), kTitle, {0, 0, 240, plat::ScaleForDpi(22)}, WS_VISIBLE | kSsLeft,
                       GetTitle());
  if (auto* list = GetItem<plat::ListView>(kList)) {
    for (int c = 0; c < kReportColumns; ++c)
      list->InsertColumn(c, kColumns[c].text, plat::ScaleForDpi(kColumns[c].width), kColumns[c].format);
    list->SetExtendedStyle(plat::LVS_EX_FULLROWSELECT | plat::LVS_EX_GRIDLINES);
  }
  menu_ = report::CreateReportMenu();
  CreateSoftKeys({u"关闭", plat::IDOK, nullptr}, {u"菜单", 0, menu_});
  LayoutDialog(kLayoutDetailDlg, 0, GetHwnd());
  // Created after the layout and then moved over the list's laid-out rectangle. It starts hidden
  // because WS_VISIBLE is not in its style.
  chart_.CreateControl(GetHwnd(), kChart, {0, 0, 240, 200}, WS_TABSTOP);
  chart_.PlaceOver(GetDlgItem(kList));
  // Refill runs once every control exists, so ShowRows finds the list and FitTotalLine finds the
  // total line.
  Refill();
  if (chartMode_) SetChartMode(true);
  return true;
}

void CDetailDlg::OnSize(int, int) {
  // Before OnInitDialog has created the title control there is nothing to lay out.
  if (!title_.GetHwnd()) return;
  LayoutDialog(kLayoutDetailDlg, 0, GetHwnd());
  FitTotalLine();  // a new width may wrap it otherwise
  if (chart_.GetHwnd()) chart_.PlaceOver(GetDlgItem(kList));
}

bool CDetailDlg::OnCommand(int id, int code, plat::Hwnd control) {
  using namespace report;
  switch (id) {
    case kCmdToday:
    case kCmdThisMonth:
      period_ = id == kCmdToday ? kReportToday : kReportThisMonth;
      Refill();
      return true;
    case kCmdCustom: {
      std::int64_t start = start_, end = end_;
      if (ChooseRange(start, end)) {
        SetCustomRange(start, end);
        Refill();
      }
      return true;
    }
    case kCmdPerDay:
    case kCmdPerMonth:
    case kCmdPerSession:
      mode_ = id == kCmdPerDay ? kReportPerDay : id == kCmdPerMonth ? kReportPerMonth : kReportPerSession;
      Refill();
      return true;
    case kCmdExport:
      Export();
      return true;
    case kCmdExportCsv:
      ExportCsv();
      return true;
    case kCmdChart:
      SetChartMode(!chartMode_);
      return true;
    default:
      break;
  }
  // Plan commands take kCmdRange ids from kCmdPlan. The names are read again here, and an index
  // past the current list or an empty name is ignored, in case the plans changed after the menu
  // was built.
  if (id >= kCmdPlan && id < kCmdPlan + kCmdRange) {
    const std::vector<std::u16string> plans = PlanNames();
    const std::size_t i = static_cast<std::size_t>(id - kCmdPlan);
    if (i < plans.size() && !plans[i].empty()) {
      SetSubject(kReportPlan, plans[i]);
      Refill();
    }
    return true;
  }
  // The same scheme for connections, indexed from kCmdConnection.
  if (id >= kCmdConnection && id < kCmdConnection + kCmdRange) {
    const std::vector<std::u16string> connections = ConnectionNames();
    const std::size_t i = static_cast<std::size_t>(id - kCmdConnection);
    if (i < connections.size() && !connections[i].empty()) {
      SetSubject(kReportConnection, connections[i]);
      Refill();
    }
    return true;
  }
  // Everything else, including the close soft key's IDOK, goes to the base dialog.
  return plat::Dialog::OnCommand(id, code, control);
}

plat::LResult CDetailDlg::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  // Each time this menu pops up, its checks and its plan and connection entries are rebuilt from
  // the current state and freshly read names.
  if (message == plat::WM_INITMENUPOPUP && menu_ && reinterpret_cast<plat::HMenu>(wParam) == menu_) {
    report::MenuState state;
    state.period = period_;
    state.mode = mode_;
    state.subjectKind = subjectKind_;
    state.subjectName = subjectName_;
    state.chart = chartMode_;
    report::PrepareReportMenu(menu_, state, PlanNames(), ConnectionNames());
    return 0;
  }
  if (message == kMsgVScroll) {
    HandleVScroll(plat::LowWord(wParam), plat::HighWord(wParam), GetHwnd());
    return 0;
  }
  return plat::Dialog::HandleMessage(message, wParam, lParam);
}

int RunReport(plat::Hwnd owner, CDataCenter* model, int subjectKind, const std::u16string& subjectName) {
  CDetailDlg dlg(model);
  // An explicit subject needs both a kind and a name. Without one, and with no first connection,
  // the dialog opens with no subject and an empty list.
  if (subjectKind != 0 && !subjectName.empty()) {
    dlg.SetSubject(subjectKind, subjectName);
  } else if (model) {
    // Opened without a subject (from the tray): the first connection.
    const std::u16string first = ConnectionNameAt(*model, 0);
    if (!first.empty()) dlg.SetSubject(kReportConnection, first);
  }
  return dlg.DoModal(owner);
}
