// The report dialog on a display (DISPLAY): what a new report lists, the
// menu's commands and check marks, the custom range, the export and its
// messages, and the picture of a day report in docs/report.png.
#include "history/CReportDlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "history/CReportExport.h"
#include "history/CReportMenu.h"
#include "platform/controls/ListView.h"
#include "platform/win/Automation.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tests/history/ReportFixture.h"
#include "tests/platform/win/DisplayTest.h"
#include "ui/controls/CVelListCtrl.h"

using namespace reporttest;
using namespace plat;

namespace {

// The report with its choosers answered by the test.
class TestReport : public CDetailDlg {
 public:
  using CDetailDlg::CDetailDlg;
  // When empty, ChooseRange returns false, exactly as if the range dialog were cancelled.
  std::optional<std::pair<std::int64_t, std::int64_t>> range;  // none: cancelled
  // Returned as is by ChooseExportFolder.
  std::u16string folder;
  // Counts ChooseExportFolder calls, so a test can show that the folder was never asked for.
  int folderAsked = 0;

 protected:
  // Answers the range chooser without showing any dialog. start and end are written only when a
  // range is set.
  bool ChooseRange(std::int64_t& start, std::int64_t& end) override {
    if (!range) return false;
    start = range->first;
    end = range->second;
    return true;
  }
  std::u16string ChooseExportFolder() override {
    ++folderAsked;
    return folder;
  }
};

// SetUp skips the test when there is no display. It takes this month's bounds from ReportRange,
// and the tests place their sessions relative to those bounds.
class ReportDialogTest : public ReportFixture {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    ReportFixture::SetUp();
    ASSERT_TRUE(ReportRange(kReportThisMonth, plat::Now(), 1, monthStart_, monthEnd_));
  }
  // Clears both hooks so neither outlives the test.
  void TearDown() override {
    SetDialogHookForTest({});
    SetMessageBoxHookForTest({});
    ReportFixture::TearDown();
  }
  // Runs the report and calls `drive` inside its loop.
  void Run(TestReport& dlg, const std::function<void(TestReport&)>& drive) {
    // The hook runs inside the dialog's modal loop. It pumps 50 ms so the dialog is shown and
    // filled, runs drive, then ends with IDOK. A DoModal result other than IDOK fails the test.
    SetDialogHookForTest([&](Dialog& d) {
      wintest::PumpUntil([] { return false; }, 50);
      drive(static_cast<TestReport&>(d));
      d.EndDialog(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
  }
  static void Command(Dialog& d, int id) { SendMessage(d.GetHwnd(), WM_COMMAND, MakeWParam(id, 0), 0); }
  // Reads one cell of the report's list control.
  static std::u16string ListText(Dialog& d, int row, int column) {
    return d.GetItem<ListView>(CDetailDlg::kList)->GetItemText(row, column);
  }
  // Sessions on the first three days of this billing month.
  void ThreeDays() {
    // Day d gets d+1 sessions, 6 in all. Session k starts at 8+k o'clock and has 700000*(k+1)
    // received and 90000 sent. Day 2, for example, gets 700000 and 1400000 received.
    for (int day = 0; day < 3; ++day)
      for (int k = 0; k <= day; ++k)
        Commit(u"cmnet", Rec(monthStart_ + day * 86400 + 3600 * (8 + k), 700000u * (k + 1), 90000u, 1500u + 600u * k));
  }
  std::int64_t monthStart_ = 0, monthEnd_ = 0;
};

// ThreeDays gives six sessions; the one at monthEnd_ makes seven, and the one a second later is
// not listed. Column 5 of the last row holds the connection name.
TEST_F(ReportDialogTest, ANewReportListsThisMonthsSessionsOfItsSubject) {
  ThreeDays();
  Commit(u"cmnet", Rec(monthEnd_, 1, 1, 1));        // the end is included
  Commit(u"cmnet", Rec(monthEnd_ + 1, 1, 1, 1));    // past it is not
  TestReport dlg(model_.get());
  dlg.SetSubject(kReportConnection, u"cmnet");
  std::u16string windowTitle;
  int listRows = 0;
  Run(dlg, [&](TestReport& d) {
    windowTitle = GetWindowText(d.GetHwnd());
    listRows = d.GetItem<ListView>(CDetailDlg::kList)->GetItemCount();
  });
  EXPECT_EQ(dlg.Period(), kReportThisMonth);
  EXPECT_EQ(dlg.Mode(), kReportPerSession);
  EXPECT_EQ(U8(windowTitle), U8(u"明细: cmnet (当月)"));
  EXPECT_EQ(listRows, 7);
  EXPECT_EQ(dlg.Rows().size(), 7u);
  EXPECT_EQ(U8(dlg.Rows().back().cells[5]), "cmnet");
}

// The same six sessions give 3 day rows, 1 month row, 6 session rows, then 3 day rows again. The
// total text must not change with the grouping. The cell is compared with MakeReportRow's
// formatting, not with raw figures.
TEST_F(ReportDialogTest, ModeCommandsRegroupTheSameSessions) {
  ThreeDays();
  TestReport dlg(model_.get());
  dlg.SetSubject(kReportConnection, u"cmnet");
  std::vector<std::pair<int, std::size_t>> seen;
  std::u16string sessionTotal, dayTotal, dayCell;
  Run(dlg, [&](TestReport& d) {
    sessionTotal = d.TotalText();
    for (int id : {report::kCmdPerDay, report::kCmdPerMonth, report::kCmdPerSession, report::kCmdPerDay}) {
      Command(d, id);
      seen.emplace_back(d.Mode(), d.Rows().size());
    }
    dayTotal = d.TotalText();
    dayCell = ListText(d, 2, 2);
  });
  const std::vector<std::pair<int, std::size_t>> want = {
      {kReportPerDay, 3}, {kReportPerMonth, 1}, {kReportPerSession, 6}, {kReportPerDay, 3}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(U8(dayTotal), U8(sessionTotal));
  // Day 3: three sessions of 700000, 1400000 and 2100000 received, 90000 sent each.
  EXPECT_EQ(U8(dayCell), U8(MakeReportRow(kReportPerDay, 0, 4200000, 270000, 0, u"").cells[2]));
}

// kCmdPlan+0 switches the subject to the first plan. Per session, each row names its own
// connection in time order. All three sessions fall on the month's first day, so per day there is
// one row, and its name cell is empty.
TEST_F(ReportDialogTest, APlanSubjectShowsEachSessionsConnection) {
  AddPlan(u"套餐", {u"cmwap", u"cmnet"}, 1);
  Commit(u"cmnet", Rec(monthStart_ + 3600, 1, 1, 1));
  Commit(u"cmwap", Rec(monthStart_ + 7200, 1, 1, 1));
  Commit(u"cmnet", Rec(monthStart_ + 9000, 1, 1, 1));
  TestReport dlg(model_.get());
  dlg.SetSubject(kReportConnection, u"cmnet");
  std::vector<std::string> names;
  std::string dayName;
  Run(dlg, [&](TestReport& d) {
    Command(d, report::kCmdPlan + 0);
    for (int r = 0; r < 3; ++r) names.push_back(U8(ListText(d, r, 5)));
    Command(d, report::kCmdPerDay);
    dayName = U8(ListText(d, 0, 5));
  });
  EXPECT_EQ(dlg.SubjectKind(), kReportPlan);
  EXPECT_EQ(names, (std::vector<std::string>{"cmnet", "cmwap", "cmnet"}));
  EXPECT_EQ(dayName, "");
}

// WM_INITMENUPOPUP is sent twice, so a rebuild that appended items again would show in the counts
// of 1 plan and 2 connections. kCmdToday and kCmdPerDay must move the check marks off the month
// and per-session items.
TEST_F(ReportDialogTest, MenuChecksFollowPeriodModeAndSubject) {
  AddPlan(u"套餐", {u"cmnet"}, 1);
  TestReport dlg(model_.get());
  dlg.SetSubject(kReportConnection, u"CMWAP");
  std::uint32_t today = 0, month = 0, perDay = 0, perSession = 0, cmnet = 0, cmwap = 0, plan = 0;
  int plans = 0, connections = 0;
  Run(dlg, [&](TestReport& d) {
    Command(d, report::kCmdToday);
    Command(d, report::kCmdPerDay);
    HMenu menu = d.ReportMenu();
    ASSERT_TRUE(menu);
    for (int twice = 0; twice < 2; ++twice) SendMessage(d.GetHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WParam>(menu), 0);
    HMenu period = GetSubMenu(menu, report::kPosPeriod), mode = GetSubMenu(menu, report::kPosMode);
    HMenu planMenu = GetSubMenu(menu, report::kPosPlans), connMenu = GetSubMenu(menu, report::kPosConnections);
    today = GetMenuState(period, report::kCmdToday, MF_BYCOMMAND) & MF_CHECKED;
    month = GetMenuState(period, report::kCmdThisMonth, MF_BYCOMMAND) & MF_CHECKED;
    perDay = GetMenuState(mode, report::kCmdPerDay, MF_BYCOMMAND) & MF_CHECKED;
    perSession = GetMenuState(mode, report::kCmdPerSession, MF_BYCOMMAND) & MF_CHECKED;
    plans = GetMenuItemCount(planMenu);
    connections = GetMenuItemCount(connMenu);
    cmnet = GetMenuState(connMenu, report::kCmdConnection + 0, MF_BYCOMMAND) & MF_CHECKED;
    cmwap = GetMenuState(connMenu, report::kCmdConnection + 1, MF_BYCOMMAND) & MF_CHECKED;
    plan = GetMenuState(planMenu, report::kCmdPlan + 0, MF_BYCOMMAND) & MF_CHECKED;
  });
  EXPECT_TRUE(today);
  EXPECT_FALSE(month);
  EXPECT_TRUE(perDay);
  EXPECT_FALSE(perSession);
  EXPECT_EQ(plans, 1);
  EXPECT_EQ(connections, 2);
  EXPECT_FALSE(cmnet);
  EXPECT_TRUE(cmwap);  // names compare without regard to letter case
  EXPECT_FALSE(plan);
}

// With range empty, the custom command changes nothing and the six rows stay. A range whose end
// comes two days before its start lists no rows, yet the title still switches to the custom
// period.
TEST_F(ReportDialogTest, ACustomRangeEndingBeforeItStartsListsNothing) {
  ThreeDays();
  TestReport dlg(model_.get());
  dlg.SetSubject(kReportConnection, u"cmnet");
  std::size_t cancelled = 0, reversed = 1, forward = 0;
  std::u16string title;
  Run(dlg, [&](TestReport& d) {
    Command(d, report::kCmdCustom);  // cancelled: nothing changes
    cancelled = d.Rows().size();
    d.range = std::make_pair(monthStart_ + 2 * 86400, monthStart_);
    Command(d, report::kCmdCustom);
    reversed = d.Rows().size();
    title = GetWindowText(d.GetHwnd());
    d.range = std::make_pair(monthStart_ + 86400, monthStart_ + 2 * 86400 + 8 * 3600);
    Command(d, report::kCmdCustom);
    forward = d.Rows().size();
  });
  EXPECT_EQ(cancelled, 6u);
  EXPECT_EQ(reversed, 0u);
  EXPECT_EQ(U8(title), U8(u"明细: cmnet (自定义)"));
  EXPECT_EQ(forward, 3u);  // day 2's two sessions and day 3's first, at the end exactly
}

// expected is built from the dialog's rows and total after the first export, which must leave them
// as they were. The second folder does not exist, so the file cannot be opened and the message
// names the full path. Both messages carry the caption and the information icon.
TEST_F(ReportDialogTest, ExportWritesTheListAndSaysWhere) {
  ThreeDays();
  std::vector<MessageBoxRequest> boxes;
  SetMessageBoxHookForTest([&](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return IDOK;
  });
  TestReport dlg(model_.get());
  dlg.SetSubject(kReportConnection, u"cmnet");
  dlg.folder = u"\\My Documents";
  std::u16string expected;
  Run(dlg, [&](TestReport& d) {
    Command(d, report::kCmdExport);
    ReportExportHeader h{kReportConnection, u"cmnet", d.RangeStart(), d.RangeEnd()};
    expected = ReportExportText(h, d.Rows(), d.TotalText());
    d.folder = u"\\No Such\\Folder";
    Command(d, report::kCmdExport);
  });
  std::ifstream in(root_ + "/My Documents/GPRS List.txt", std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(bytes, ReportExportBytes(expected));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(U8(boxes[0].text), U8(u"文件保存成功！\n文件已保存到：\\My Documents\\GPRS List.txt"));
  EXPECT_EQ(U8(boxes[1].text), U8(u"无法打开文件！\n\\No Such\\Folder\\GPRS List.txt"));
  for (const auto& b : boxes) {
    EXPECT_EQ(U8(b.caption), "Bytrove");
    EXPECT_EQ(b.Icon(), MB_ICONINFORMATION);
  }
}

// For both export commands, an empty list shows one message and never reaches the folder chooser,
// so no .txt or .csv file appears.
TEST_F(ReportDialogTest, AnEmptyListExportsNothingAsksForNoFolderAndSaysSo) {
  for (int command : {report::kCmdExport, report::kCmdExportCsv}) {
    SCOPED_TRACE(command);
    std::vector<MessageBoxRequest> boxes;
    SetMessageBoxHookForTest([&](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return IDOK;
    });
    TestReport dlg(model_.get());
    dlg.SetSubject(kReportConnection, u"cmnet");
    dlg.folder = u"\\My Documents";
    Run(dlg, [&](TestReport& d) { Command(d, command); });
    EXPECT_EQ(dlg.folderAsked, 0);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/My Documents/GPRS List.txt"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/My Documents/GPRS List.csv"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(U8(boxes[0].text), U8(u"没有可导出的记录！"));
    EXPECT_EQ(boxes[0].Icon(), MB_ICONINFORMATION);
  }
}

// 4000000000 received and sent makes the longest total line. The total control must be as tall as
// that text when word-wrapped at its own width, and it must sit below the list and inside the
// dialog.
TEST_F(ReportDialogTest, TheTotalLineWrapsWithinItsHeightAndTheListEndsAboveIt) {
  // Big figures make the longest total line; it must fit at 240 pixels.
  Commit(u"cmnet", Rec(monthStart_ + 3600, 4000000000u, 4000000000u, 3599999u));
  TestReport dlg(model_.get());
  dlg.SetSubject(kReportConnection, u"cmnet");
  Rect total, list, client;
  int needed = 0;
  Run(dlg, [&](TestReport& d) {
    Hwnd t = GetDlgItem(d.GetHwnd(), CDetailDlg::kTotal);
    GetWindowRect(t, total);
    GetWindowRect(GetDlgItem(d.GetHwnd(), CDetailDlg::kList), list);
    GetWindowRect(d.GetHwnd(), client);
    MemorySurface m(1, 1);
    m.GetPainter().SelectFont(GetSystemFont());
    Rect box{0, 0, total.Width(), 0};
    needed = m.GetPainter().DrawText(d.TotalText(), box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    needed = box.Height();
  });
  // The total is measured on one line with no width limit. If that width did not exceed the
  // control's, the test would not be checking wrapping at all.
  Rect single{0, 0, 10000, 0};
  {
    MemorySurface m(1, 1);
    m.GetPainter().SelectFont(GetSystemFont());
    m.GetPainter().DrawText(dlg.TotalText(), single, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  }
  EXPECT_GT(single.Width(), total.Width()) << "the case needs a total wider than the screen";
  EXPECT_GE(total.Height(), needed) << "the total line is cut";
  EXPECT_LE(list.bottom, total.top) << "the list covers the total line";
  EXPECT_LE(total.bottom, client.bottom);
}

// A null model lists no rows, but the title is still built from the subject and the current month.
TEST_F(ReportDialogTest, WithoutAModelTheListIsEmptyAndTheTitleSet) {
  TestReport dlg(nullptr);
  dlg.SetSubject(kReportConnection, u"cmnet");
  std::u16string title;
  Run(dlg, [&](TestReport& d) { title = GetWindowText(d.GetHwnd()); });
  EXPECT_TRUE(dlg.Rows().empty());
  EXPECT_EQ(U8(title), U8(u"明细: cmnet (当月)"));
}

// Whether the list shows its last row and the whole of its last column.
bool ShowsLastRow(const ListView& l) { return l.GetTopIndex() + l.GetCountPerPage() >= l.GetItemCount(); }
// Adds up the column widths as the content width. The last column counts as shown when the
// horizontal offset plus the width of the horizontal bar reaches that total.
bool ShowsLastColumn(const ListView& l) {
  int content = 0;
  for (int c = 0; c < l.GetColumnCount(); ++c) content += l.GetColumnWidth(c);
  return l.GetScrollX() + l.HScrollRect().Width() >= content;
}

// Thirty hourly sessions overflow the list both ways, so both scroll bars must appear on the
// custom list control. End with six Rights must show row 29 selected and the last column; Home
// with six Lefts must return to the origin.
TEST_F(ReportDialogTest, AllRowsAndColumnsAreReachedByKeysAndByTheBars) {
  for (int k = 0; k < 30; ++k) Commit(u"cmnet", Rec(monthStart_ + 3600 * k, 1000u * k, 500u, 60u));
  TestReport dlg(model_.get());
  dlg.SetSubject(kReportConnection, u"cmnet");
  bool custom = false, barsShown = false, byKeysRow = false, byKeysColumn = false, backAtStart = false;
  bool byBarRow = false, byBarColumn = false, pagedByTap = false;
  Run(dlg, [&](TestReport& d) {
    auto* list = d.GetItem<ListView>(CDetailDlg::kList);
    custom = dynamic_cast<CVelListCtrl*>(list) != nullptr;
    ASSERT_EQ(list->GetItemCount(), 30);
    barsShown = list->HasVScroll() && list->HasHScroll();
    // Pumps 120 ms so scrolling and repainting finish before the list is read.
    auto settle = [] { wintest::PumpUntil([] { return false; }, 120); };
    // By keys.
    SetFocus(list->GetHwnd());
    settle();
    SendKey(VK_END);
    for (int k = 0; k < 6; ++k) SendKey(VK_RIGHT);
    settle();
    byKeysRow = ShowsLastRow(*list) && list->GetItemState(29, LVIS_SELECTED);
    byKeysColumn = ShowsLastColumn(*list);
    SendKey(VK_HOME);
    for (int k = 0; k < 6; ++k) SendKey(VK_LEFT);
    settle();
    backAtStart = list->GetTopIndex() == 0 && list->GetScrollX() == 0;
    // By the bars: a tap below the vertical thumb pages; dragging the thumbs
    // to the far ends shows the last row and column.
    auto screen = [&](Point p) {
      ClientToScreen(list->GetHwnd(), p);
      return p;
    };
    // The bar rectangles are in list client coordinates; screen converts each point before the
    // synthetic input is sent.
    Rect v = list->VScrollRect(), h = list->HScrollRect();
    SendTap(screen({(v.left + v.right) / 2, v.bottom - 3}));
    settle();
    // Starting from the top, a tap below the thumb pages once, so the top row equals the number of
    // rows per page.
    pagedByTap = list->GetTopIndex() == list->GetCountPerPage();
    SendKey(VK_HOME);
    settle();
    // After Home, the vertical thumb sits at the top of its bar. Each thumb is dragged 40 pixels
    // past the end of its bar to reach the far end.
    SendPress(screen({(v.left + v.right) / 2, v.top + 3}));
    SendRelease(screen({(v.left + v.right) / 2, v.bottom + 40}));
    SendPress(screen({h.left + 3, (h.top + h.bottom) / 2}));
    SendRelease(screen({h.right + 40, (h.top + h.bottom) / 2}));
    settle();
    byBarRow = ShowsLastRow(*list);
    byBarColumn = ShowsLastColumn(*list);
  });
  EXPECT_TRUE(custom);
  EXPECT_TRUE(barsShown);
  EXPECT_TRUE(byKeysRow);
  EXPECT_TRUE(byKeysColumn);
  EXPECT_TRUE(backAtStart);
  EXPECT_TRUE(pagedByTap);
  EXPECT_TRUE(byBarRow);
  EXPECT_TRUE(byBarColumn);
}

// The extra session's large figures make the total line wrap in the picture. drawn requires a
// white pixel at (220, 12) and enough ink in the title, first-row and totals boxes.
TEST_F(ReportDialogTest, ScreenPictureOfADayReport) {
  ThreeDays();
  // A long session, so that the picture shows the total line wrapped.
  Commit(u"cmnet", Rec(monthStart_ + 3 * 86400, 2000000000u, 900000000u, 360000u));
  TestReport dlg(model_.get());
  dlg.SetSubject(kReportConnection, u"cmnet");
  std::unique_ptr<Image> shot;
  // Drawn: the title on white, the first day's row and the totals line.
  auto drawn = [](Image& s) {
    return ImagePixel(s, 220, 12) == Rgb(255, 255, 255) && wintest::InkPixels(s, {4, 4, 130, 24}) > 50 &&
           wintest::InkPixels(s, {4, 56, 130, 72}) > 50 && wintest::InkPixels(s, {4, 262, 230, 282}) > 100;
  };
  Run(dlg, [&](TestReport& d) {
    Command(d, report::kCmdPerDay);
    // Captures the screen repeatedly for up to 5000 ms, until drawn passes or time runs out. shot
    // keeps the last capture.
    wintest::PumpUntil([&] { return (shot = CaptureScreen(0)) && drawn(*shot); }, 5000);
  });
  ASSERT_TRUE(shot);
  // The device's screen: 240 x 320, or 480 x 640 with BYTROVE_SCREEN.
  const bool large = shot->Width() == 480;
  EXPECT_EQ(shot->Width(), large ? 480 : 240);
  EXPECT_EQ(shot->Height(), large ? 640 : 320);
  EXPECT_TRUE(drawn(*shot)) << "the title, the first day and the totals";
  // The picture is saved only when BYTROVE_DOCS_DIR is set, under a name that depends on the
  // screen size.
  if (const char* dir = std::getenv("BYTROVE_DOCS_DIR"))
    SavePng(*shot, std::string(dir) + (large ? "/report-480x640.png" : "/report.png"));
}

}  // namespace
