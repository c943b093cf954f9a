// The report's choosers: the range dialog's pickers read as variant times,
// and the folder tree listed on demand with its path field (DISPLAY for
// the dialogs themselves).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "history/CBrowseFolderDlg.h"
#include "history/CTimeRangeDlg.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/controls/Edit.h"
#include "platform/controls/TreeView.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "tests/history/ReportFixture.h"
#include "tests/platform/win/DisplayTest.h"

using namespace reporttest;
using namespace plat;

namespace {

// Sending WM_COMMAND with a control or menu id has the same effect as pressing that button or
// choosing that item. TearDown clears the dialog hook before the base teardown, so a hook set by
// one test never runs in the next test's dialog.
class ChoosersTest : public ReportFixture {
 protected:
  void TearDown() override {
    SetDialogHookForTest({});
    ReportFixture::TearDown();
  }
  static void Command(Dialog& d, int id) { SendMessage(d.GetHwnd(), WM_COMMAND, MakeWParam(id, 0), 0); }
};

// Builds a variant time from calendar fields through SystemTimeToVariantTime. The call's result is
// not checked; vt starts at 0.
double Variant(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  SystemTime st;
  st.year = y;
  st.month = mo;
  st.day = d;
  st.hour = h;
  st.minute = mi;
  st.second = s;
  double vt = 0;
  SystemTimeToVariantTime(st, vt);
  return vt;
}

// CombineDateAndTime takes the calendar day from its first argument and the time of day from its
// second. In the first case, 2024-05-03 17:45:12 and 1999-01-01 08:30:15 give 2024-05-03 08:30:15.
// The second case checks that a leap day survives. In the third, -1e9 cannot be converted, so the
// result is -1.
TEST_F(ChoosersTest, DateOfOnePickerTimeOfTheOther) {
  struct Case {
    double date, time;
    std::int64_t want;
  } cases[] = {
      {Variant(2024, 5, 3, 17, 45, 12), Variant(1999, 1, 1, 8, 30, 15), Local(2024, 5, 3, 8, 30, 15)},
      {Variant(2024, 2, 29), Variant(2024, 5, 3, 23, 59, 59), Local(2024, 2, 29, 23, 59, 59)},
      {Variant(2024, 5, 3), -1e9, -1},  // not a variant time
  };
  for (const Case& c : cases) EXPECT_EQ(CTimeRangeDlg::CombineDateAndTime(c.date, c.time), c.want);
  // Checks the opposite direction: 2024-05-03 06:00 local must come back as the same variant time,
  // to within 1e-9 of a day.
  double vt = 0;
  ASSERT_TRUE(CTimeRangeDlg::ToVariantTime(Local(2024, 5, 3, 6), vt));
  EXPECT_NEAR(vt, Variant(2024, 5, 3, 6), 1e-9);
}

// The preset end, 2024-05-01, lies before the start, and the dialog keeps it as given. Stepping
// the end date's year by one moves the end to 2025-05-01 and leaves its 23:00:00 alone. The start
// stays as preset.
TEST_F(ChoosersTest, RangeDialogShowsThePresetAndReadsTheChangedPickers) {
  REQUIRE_DISPLAY();
  CTimeRangeDlg dlg;
  dlg.SetRange(Local(2024, 5, 3, 8, 30, 15), Local(2024, 5, 1, 23, 0, 0));
  std::u16string startTime;
  SetDialogHookForTest([&](Dialog& d) {
    wintest::PumpUntil([] { return false; }, 50);
    startTime = d.GetItem<DateTimePicker>(CTimeRangeDlg::kStartTime)->FormattedText();
    d.GetItem<DateTimePicker>(CTimeRangeDlg::kEndDate)->StepField(1);  // the year
    Command(d, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(U8(startTime), "08:30:15");
  EXPECT_EQ(dlg.Start(), Local(2024, 5, 3, 8, 30, 15));
  EXPECT_EQ(dlg.End(), Local(2025, 5, 1, 23, 0, 0));
}

// Cancel leaves Start and End at the preset even though the start picker was changed first.
TEST_F(ChoosersTest, RangeDialogCancelledKeepsThePreset) {
  REQUIRE_DISPLAY();
  CTimeRangeDlg dlg;
  dlg.SetRange(10000, 20000);
  SetDialogHookForTest([&](Dialog& d) {
    d.GetItem<DateTimePicker>(CTimeRangeDlg::kStartDate)->StepField(1);
    Command(d, IDCANCEL);
  });
  ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.Start(), 10000);
  EXPECT_EQ(dlg.End(), 20000);
}

// The root "\\" stands alone. Each later name is joined with a single backslash, so no doubled
// separator follows the root.
TEST_F(ChoosersTest, PathsJoinFromTheRoot) {
  struct Case {
    std::vector<std::u16string> names;
    const char16_t* path;
  } cases[] = {
      {{u"\\"}, u"\\"},
      {{u"\\", u"My Documents"}, u"\\My Documents"},
      {{u"\\", u"My Documents", u"报表"}, u"\\My Documents\\报表"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(CBrowseFolderDlg::JoinPath(c.names)), U8(c.path));
}

// "B" is created before "A", yet "A" is listed first, so the names come back sorted. The file is
// left out, and a folder that does not exist gives an empty list.
TEST_F(ChoosersTest, SubFoldersLeaveFilesOut) {
  ASSERT_TRUE(CreateDirectory(u"\\My Documents\\B"));
  ASSERT_TRUE(CreateDirectory(u"\\My Documents\\A"));
  File::Open(u"\\My Documents\\note.txt", "wb");
  EXPECT_EQ(CBrowseFolderDlg::SubFolders(u"\\My Documents"), (std::vector<std::u16string>{u"A", u"B"}));
  EXPECT_TRUE(CBrowseFolderDlg::SubFolders(u"\\Nowhere").empty());
}

// root_ is the host directory behind "\\". Names that differ only in case appear once, spelled
// "Windows"; a name starting with a dot is left out; "Temp" is kept.
TEST_F(ChoosersTest, SubFoldersLeaveHiddenFoldersAndSecondSpellingsOut) {
  for (const char* name : {"Windows", "windows", ".net", "Temp"})
    std::filesystem::create_directories(std::filesystem::path(root_) / name);
  std::vector<std::u16string> names = CBrowseFolderDlg::SubFolders(u"\\");
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Windows"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"windows"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), u".net"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Temp"), 1);
}

// SelectPath matches "\\my documents\\REPORTS" regardless of letter case and returns a nonzero
// item. The path field and Path() show the folders' own spelling, not the spelling that was asked
// for.
TEST_F(ChoosersTest, FolderTreeListsChildrenWhenOpenedAndOkGivesThePath) {
  REQUIRE_DISPLAY();
  ASSERT_TRUE(CreateDirectory(u"\\My Documents\\Reports"));
  ASSERT_TRUE(CreateDirectory(u"\\My Documents\\Reports\\2024"));
  CBrowseFolderDlg dlg;
  int before = 0, after = 0;
  std::u16string field;
  SetDialogHookForTest([&](Dialog& d) {
    auto& b = static_cast<CBrowseFolderDlg&>(d);
    before = b.GetItem<TreeView>(CBrowseFolderDlg::kTree)->GetCount();
    ASSERT_NE(b.SelectPath(u"\\my documents\\REPORTS"), 0u);
    after = b.GetItem<TreeView>(CBrowseFolderDlg::kTree)->GetCount();
    field = b.GetItem<Edit>(CBrowseFolderDlg::kPath)->GetText();
    Command(d, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // The root and its folders; "Reports" only once "My Documents" opened,
  // "2024" only once "Reports" is opened (not yet).
  EXPECT_EQ(after, before + 1);
  EXPECT_EQ(U8(field), U8(u"\\My Documents\\Reports"));
  EXPECT_EQ(U8(dlg.Path()), U8(u"\\My Documents\\Reports"));
}

// Cancel gives an empty Path even after a folder was selected.
TEST_F(ChoosersTest, FolderDialogCancelGivesAnEmptyPath) {
  REQUIRE_DISPLAY();
  CBrowseFolderDlg dlg;
  SetDialogHookForTest([&](Dialog& d) {
    static_cast<CBrowseFolderDlg&>(d).SelectPath(u"\\My Documents");
    Command(d, IDCANCEL);
  });
  ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(dlg.Path().empty());
}

}  // namespace
