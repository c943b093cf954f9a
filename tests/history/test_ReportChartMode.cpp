// The report dialog's chart mode and CSV export on a display (DISPLAY): the
// chart in place of the list at the small and the large screen, scrolled
// when the month is longer than the screen, and "导出CSV..." writing the
// list's rows with their raw figures (pictures in docs/ when
// BYTROVE_DOCS_DIR is set).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "history/CReportDlg.h"
#include "history/CReportMenu.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tariff/UnitCode.h"
#include "tests/history/ReportFixture.h"
#include "tests/platform/win/DisplayTest.h"

using namespace reporttest;
using namespace plat;

namespace {

class TestReport : public CDetailDlg {
 public:
  using CDetailDlg::CDetailDlg;
  std::u16string folder;

 protected:
  std::u16string ChooseExportFolder() override { return folder; }
};

class ReportChartModeTest : public ReportFixture {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    ReportFixture::SetUp();
    ASSERT_TRUE(ReportRange(kReportThisMonth, plat::Now(), 1, monthStart_, monthEnd_));
  }
  void TearDown() override {
    SetDialogHookForTest({});
    SetMessageBoxHookForTest({});
    ReportFixture::TearDown();
  }
  void Run(TestReport& dlg, const std::function<void(TestReport&)>& drive) {
    SetDialogHookForTest([&](Dialog& d) {
      wintest::PumpUntil([] { return false; }, 50);
      drive(static_cast<TestReport&>(d));
      d.EndDialog(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
  }
  static void Command(Dialog& d, int id) { SendMessage(d.GetHwnd(), WM_COMMAND, MakeWParam(id, 0), 0); }
  static void Settle(Hwnd hwnd) {
    wintest::PumpUntil([] { return false; }, 250);
    UpdateWindow(hwnd);
    wintest::PumpUntil([] { return false; }, 150);
  }
  // Counts of the chart's colours in a picture.
  static void Colours(Image& image, int& received, int& sent, int& allowance) {
    received = sent = allowance = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const Color c = ImagePixel(image, x, y);
        received += c == kChartReceived;
        sent += c == kChartSent;
        allowance += c == kChartAllowance;
      }
  }
  // A session on each of the first days of this billing month, growing.
  void Days(int count) {
    for (int day = 0; day < count; ++day)
      Commit(u"cmnet", Rec(monthStart_ + day * 86400 + 9 * 3600, 400000u * (day % 7 + 1), 100000u, 600u));
  }
  std::int64_t monthStart_ = 0, monthEnd_ = 0;
};

TEST_F(ReportChartModeTest, ChartTakesTheListsPlaceAtBothScreenSizes) {
  Days(5);
  TariffPlan plan;
  SetPlanText(plan.name, u"包月 套餐_1");
  SetPlanText(plan.Connection[0], u"cmnet");
  plan.CountDay = 1;
  plan.FreeFlow = 30, plan.FreeFlowR = kUnitMB;
  ASSERT_EQ(model_->Plans()->Add(plan), 1);
  const int days = static_cast<int>((monthEnd_ - monthStart_ + 43200) / 86400);
  for (const char* screen : {"240x320", "480x640"}) {
    SCOPED_TRACE(screen);
    setenv("BYTROVE_SCREEN", screen, 1);
    TestReport dlg(model_.get());
    dlg.SetSubject(kReportPlan, u"包月 套餐_1");
    std::unique_ptr<Image> shot;
    int bars = 0, shown = 0, firstShown = -1, afterKey = -1, afterRightTap = -1, afterLeftTap = -1;
    Rect chartRect;
    Run(dlg, [&](TestReport& d) {
      Command(d, report::kCmdPerDay);
      Command(d, report::kCmdChart);
      EXPECT_TRUE(d.ChartMode());
      EXPECT_FALSE(IsWindowVisible(d.GetDlgItem(CDetailDlg::kList)));
      ASSERT_TRUE(IsWindowVisible(d.Chart().GetHwnd()));
      bars = static_cast<int>(d.Chart().Chart().bars.size());
      firstShown = d.Chart().FirstBar();
      GetWindowRect(d.Chart().GetHwnd(), chartRect);
      Settle(d.GetHwnd());
      shot = CaptureScreen(0);
      // The view ends at the last day with traffic: the month's start. The
      // right key moves a day on; a tap on the right third half a screen
      // (here up to the month's end), one on the left third back.
      const Hwnd chart = d.Chart().GetHwnd();
      Rect client;
      GetClientRect(chart, client);
      shown = ChartBarsShown(client);
      SendMessage(chart, WM_KEYDOWN, VK_RIGHT, 0);
      afterKey = d.Chart().FirstBar();
      const LParam right = MakeLParam(client.right - 5, client.bottom / 2);
      SendMessage(chart, WM_LBUTTONDOWN, 0, right);
      SendMessage(chart, WM_LBUTTONUP, 0, right);
      afterRightTap = d.Chart().FirstBar();
      const LParam left = MakeLParam(5, client.bottom / 2);
      SendMessage(chart, WM_LBUTTONDOWN, 0, left);
      SendMessage(chart, WM_LBUTTONUP, 0, left);
      afterLeftTap = d.Chart().FirstBar();
      Command(d, report::kCmdChart);
      EXPECT_TRUE(IsWindowVisible(d.GetDlgItem(CDetailDlg::kList)));
      EXPECT_FALSE(IsWindowVisible(d.Chart().GetHwnd()));
    });
    unsetenv("BYTROVE_SCREEN");
    // Every day of the billing month is a bar, empty ones too.
    EXPECT_EQ(bars, days);
    // The small screen scrolls through the month; the large one shows it whole.
    EXPECT_EQ(firstShown, 0);
    if (screen[0] == '2') {
      ASSERT_GT(bars, shown);
      EXPECT_EQ(afterKey, 1);
      EXPECT_EQ(afterRightTap, bars - shown);
      EXPECT_EQ(afterLeftTap, std::max(0, bars - shown - shown / 2));
    } else {
      EXPECT_LE(bars, shown);
      EXPECT_EQ(afterKey + afterRightTap + afterLeftTap, 0);
    }
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), screen[0] == '2' ? 240 : 480);
    EXPECT_GT(chartRect.Width(), shot->Width() * 9 / 10);
    EXPECT_GT(chartRect.Height(), shot->Height() / 2);
    int received = 0, sent = 0, allowance = 0;
    Colours(*shot, received, sent, allowance);
    EXPECT_GT(allowance, shot->Width() / 2);  // the plan's daily share
    EXPECT_GT(received, sent);                // four to one and more in every bar
    EXPECT_GT(sent, 0);
    if (const char* dir = std::getenv("BYTROVE_DOCS_DIR"))
      SavePng(*shot, std::string(dir) + (screen[0] == '2' ? "/report-chart.png" : "/report-chart-480.png"));
  }
}

TEST_F(ReportChartModeTest, CsvExportWritesTheListsRowsWithRawFigures) {
  Commit(u"cmnet", Rec(monthStart_ + 8 * 3600, 5, 6, 7));  // a second session on day 1
  Days(3);
  std::vector<MessageBoxRequest> boxes;
  SetMessageBoxHookForTest([&](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return IDOK;
  });
  TestReport dlg(model_.get());
  dlg.SetSubject(kReportConnection, u"cmnet");
  dlg.folder = u"\\My Documents";
  std::vector<ReportRow> rows;
  Run(dlg, [&](TestReport& d) {
    Command(d, report::kCmdPerDay);
    rows = d.Rows();
    Command(d, report::kCmdExportCsv);
  });
  std::ifstream in(root_ + "/My Documents/GPRS List.csv", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::vector<std::vector<std::string>> records;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, ',');) fields.push_back(field);
    records.push_back(fields);
  }
  ASSERT_EQ(records.size(), rows.size() + 1);
  EXPECT_EQ(records[0][0], "时间");
  EXPECT_EQ(records[0][9], "flow");
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (int c = 0; c < kReportColumns; ++c) EXPECT_EQ(records[i + 1][c], U8(rows[i].cells[c])) << i << "," << c;
  // Day 1: 400000 + 5 received, 100000 + 6 sent, two sessions.
  EXPECT_EQ(records[1][7], std::to_string(monthStart_));
  EXPECT_EQ(records[1][10], "100006");
  EXPECT_EQ(records[1][11], "400005");
  EXPECT_EQ(records[1][12], "2");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U8(boxes[0].text), U8(u"文件保存成功！\n文件已保存到：\\My Documents\\GPRS List.csv"));
}

}  // namespace
