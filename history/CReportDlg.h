// The report dialog: the committed sessions of one connection or tariff plan
// over today, this billing month or a chosen range, one row per session or
// summed per day or per month, with a total line; its menu switches period,
// mode and subject and exports the list to a UTF-16 text file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/CReportChart.h"
#include "history/CReportExport.h"
#include "history/CReportRows.h"
#include "platform/controls/Dialog.h"
#include "platform/win/Menu.h"
#include "ui/controls/CVelCETitleBar.h"
#include "ui/controls/CVelListCtrl.h"

class CDataCenter;

class CDetailDlg : public plat::Dialog {
 public:
  static constexpr int kTitle = 8212;
  static constexpr int kList = 8325;
  static constexpr int kTotal = 8497;
  static constexpr int kChart = 8498;

  // The model may be null: the list then stays empty.
  explicit CDetailDlg(CDataCenter* model);

  // The subject: kind 1 a connection, 2 a plan.
  void SetSubject(int kind, const std::u16string& name);
  int SubjectKind() const { return subjectKind_; }
  const std::u16string& SubjectName() const { return subjectName_; }
  int Period() const { return period_; }
  int Mode() const { return mode_; }
  std::int64_t RangeStart() const { return start_; }
  std::int64_t RangeEnd() const { return end_; }
  // A custom range, as the range chooser would give it.
  void SetCustomRange(std::int64_t start, std::int64_t end);

  // What the list shows after the last fill.
  const std::vector<ReportRow>& Rows() const { return rows_; }
  const std::u16string& TotalText() const { return totalText_; }
  // The "菜单" popup (owned by the menu bar); null before the dialog runs.
  plat::HMenu ReportMenu() const { return menu_; }

  // Reads the history again into the list, title and total line.
  void Refill();
  // Writes the list to the chosen folder and tells the user how it went.
  void Export();
  // The same rows as CSV ("导出CSV...").
  void ExportCsv();
  // The chart in place of the list ("图表"), or the list again.
  void SetChartMode(bool on);
  bool ChartMode() const { return chartMode_; }
  const CReportChart& Chart() const { return chart_; }

  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;
  void OnSize(int cx, int cy) override;

  // The choosers, run modally; tests may answer them instead. False (or an
  // empty path) when the user cancelled.
  virtual bool ChooseRange(std::int64_t& start, std::int64_t& end);
  virtual std::u16string ChooseExportFolder();

 private:
  void ComputeRange();
  void ShowRows();
  void FitTotalLine();
  bool AnythingToExport();
  void TellExportOutcome(ReportExportResult outcome, const std::u16string& written);
  void ShowChart();
  std::vector<std::u16string> PlanNames();
  std::vector<std::u16string> ConnectionNames();

  CDataCenter* model_;
  int subjectKind_ = 0;
  std::u16string subjectName_;
  int period_ = kReportThisMonth;
  int mode_ = kReportPerSession;
  std::int64_t start_ = 0;
  std::int64_t end_ = 0;
  std::vector<ReportRow> rows_;
  std::u16string totalText_;
  plat::HMenu menu_ = nullptr;  // owned by the menu bar
  CVelCETitleBar title_;
  CVelListCtrl list_;  // striped rows, finger scrolling
  CReportChart chart_;
  bool chartMode_ = false;
};

// Runs the report over owner with the model. A subject of kind 0 (or an
// empty name) starts with the first connection of the statistics table.
// Returns the dialog's result, -1 when it could not be shown.
int RunReport(plat::Hwnd owner, CDataCenter* model, int subjectKind = 0, const std::u16string& subjectName = {});
