// The dialog frameworks on a display: focus moves by keys, a modal dialog
// ended from inside, a property sheet switching pages, and the picture of a
// dialog with several controls in docs/controls.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/controls/Dialog.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListView.h"
#include "platform/controls/PropertyPage.h"
#include "platform/controls/PropertySheet.h"
#include "platform/controls/RadioButton.h"
#include "platform/controls/StaticText.h"
#include "platform/controls/TabControl.h"
#include "platform/controls/TrackBar.h"
#include "platform/win/Automation.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tests/platform/win/DisplayTest.h"

using namespace plat;
using wintest::PumpUntil;

namespace {

// Ids the handlers and tests look controls up by. kFormItems is built from these same constants,
// so the template and the lookups stay in step; the label's id is used only in the template.
constexpr int kName = 8472, kRound = 8312, kUnit = 8240, kApply = 8306;

// Template order is tab order. The label has no WS_TABSTOP, so focus starts on the edit, and Tab
// runs edit, check box, combo box, button, then wraps to the edit.
const DialogItem kFormItems[] = {
    {ControlKind::Static, 8212, u"设置标签组名称：", {4, 4, 236, 22}, WS_VISIBLE},
    {ControlKind::Edit, kName, u"流量", {4, 24, 236, 46}, WS_VISIBLE | WS_TABSTOP},
    {ControlKind::CheckBox, kRound, u"不足1K按1K计算", {4, 52, 236, 72}, WS_VISIBLE | WS_TABSTOP},
    {ControlKind::ComboBox, kUnit, u"", {4, 78, 120, 100}, WS_VISIBLE | WS_TABSTOP},
    {ControlKind::Button, kApply, u"浏览...", {130, 78, 236, 100}, WS_VISIBLE | WS_TABSTOP},
};

// Ends itself with 42 when its button is pressed.
class FormDialog : public Dialog {
 public:
  // Title and template must be set before DoModal creates the window from them.
  FormDialog() {
    SetTitle(u"选择显示内容");
    SetTemplate(kFormItems);
  }

 protected:
  // Runs once the controls exist, so GetItem can find the combo box. It selects index 1 of the
  // four units. The soft keys carry IDOK and IDCANCEL, which the second test reaches with F1 and
  // F2.
  bool OnInitDialog() override {
    auto* unit = GetItem<ComboBox>(kUnit);
    for (const char16_t* u : {u"GB", u"MB", u"KB", u"B"}) unit->AddString(u);
    unit->SetCurSel(1);
    CreateSoftKeys({u"确定", IDOK, nullptr}, {u"取消", IDCANCEL, nullptr});
    return true;
  }
  // Only the button click is handled here. IDOK, IDCANCEL and everything else go to
  // Dialog::OnCommand, which ends the dialog with those ids in the soft-key test.
  bool OnCommand(int id, int code, Hwnd control) override {
    // Comma expression: EndDialog is called and its result dropped, and the handler reports the
    // command as handled.
    if (id == kApply && code == BN_CLICKED) return EndDialog(42), true;
    return Dialog::OnCommand(id, code, control);
  }
};

// Each hook captures test locals by reference. TearDown clears the hook so a later dialog never
// calls into a finished test's stack.
class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_DISPLAY(); }
  void TearDown() override { SetDialogHookForTest({}); }
};

// The condition is never true, so this only runs the message loop for ms milliseconds.
void Pump(int ms) { PumpUntil([] { return false; }, ms); }

TEST_F(DialogsTest, KeysMoveTheFocusAndAButtonEndsTheDialogWithItsResult) {
  std::vector<int> focusIds;
  // The hook runs inside DoModal once the dialog is up, so everything it sends is handled by that
  // modal loop.
  SetDialogHookForTest([&](Dialog& d) {
    // Lets the initial focus settle before it is read.
    Pump(100);
    focusIds.push_back(GetDlgCtrlID(GetFocus()));  // the first control that takes it
    // Trace: Tab gives the check box, Down the combo box, Tab the button, Tab wraps to the edit,
    // and Up wraps back to the button. After the loop the focus is on kApply.
    for (std::uint32_t vk : {VK_TAB, VK_DOWN, VK_TAB, VK_TAB, VK_UP}) {
      SendKey(vk);
      Hwnd before = GetFocus();
      PumpUntil([&] { return GetFocus() != before; }, 1000);
      focusIds.push_back(GetDlgCtrlID(GetFocus()));
    }
    // The check box takes Space; the button Return, which ends the dialog.
    SendKey(VK_UP);
    // From kApply, Up goes back to the combo box and a second Up to the check box.
    PumpUntil([&] { return GetDlgCtrlID(GetFocus()) == kUnit; }, 1000);
    SendKey(VK_UP);
    PumpUntil([&] { return GetDlgCtrlID(GetFocus()) == kRound; }, 1000);
    SendKey(VK_SPACE);
    PumpUntil([&] { return d.GetItem<CheckBox>(kRound)->GetCheck() == BST_CHECKED; }, 1000);
    // Keys are routed to the focus of the moment they arrive: wait for each.
    SendKey(VK_TAB);
    PumpUntil([&] { return GetDlgCtrlID(GetFocus()) == kUnit; }, 1000);
    SendKey(VK_TAB);
    PumpUntil([&] { return GetDlgCtrlID(GetFocus()) == kApply; }, 1000);
    // Return on the focused button sends BN_CLICKED, and OnCommand ends the dialog with 42.
    SendKey(VK_RETURN);
  });
  FormDialog dlg;
  EXPECT_EQ(dlg.DoModal(), 42);
  // Edit, check box, combo box, button, back round to the edit, then up.
  EXPECT_EQ(focusIds, (std::vector<int>{kName, kRound, kUnit, kApply, kName, kApply}));
  // A handle of 0 after DoModal shows the window was destroyed when the dialog ended.
  EXPECT_EQ(dlg.GetHwnd(), 0u);
}

TEST_F(DialogsTest, SoftKeysAndTheCloseRequestEndWithOkAndCancel) {
  struct Case {
    std::uint32_t vk;
    int result;
  } cases[] = {{VK_F1, IDOK}, {VK_F2, IDCANCEL}, {VK_ESCAPE, IDCANCEL}};
  for (const Case& c : cases) {
    // The hook is replaced on each pass. The reference to c stays valid because DoModal returns
    // within the same pass.
    SetDialogHookForTest([&](Dialog&) {
      Pump(50);
      SendKey(c.vk);
    });
    FormDialog dlg;
    EXPECT_EQ(dlg.DoModal(), c.result) << c.vk;
  }
  // WM_CLOSE is cancel.
  SetDialogHookForTest([](Dialog& d) { PostMessage(d.GetHwnd(), WM_CLOSE, 0, 0); });
  FormDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The hook runs once per DoModal and depth tells the calls apart. The first call opens a second
// dialog owned by the first. The second call sees its owner disabled and cancels. Back in the
// first call, the owner is enabled again and is ended with 7.
TEST_F(DialogsTest, NestedModalDialogsReturnInOrder) {
  int inner = 0;
  int depth = 0;
  SetDialogHookForTest([&](Dialog& d) {
    if (++depth == 1) {
      FormDialog second;
      inner = second.DoModal(d.GetHwnd());
      EXPECT_TRUE(IsWindowEnabled(d.GetHwnd()));  // the owner is enabled again
      d.EndDialog(7);
    } else {
      EXPECT_FALSE(IsWindowEnabled(GetWindow(d.GetHwnd(), GW_OWNER)));
      d.EndDialog(IDCANCEL);
    }
  });
  FormDialog first;
  EXPECT_EQ(first.DoModal(), 7);
  EXPECT_EQ(inner, IDCANCEL);
}

// A page that logs its notifications and can refuse to be left.
class LogPage : public PropertyPage {
 public:
  // log_ is a reference, so the vector must outlive the page. Each entry is the event name, a
  // colon and the title length in UTF-16 units.
  LogPage(std::u16string title, std::vector<std::string>& log) : log_(log) { SetTitle(title); }
  // Read by OnKillActive. While it is true, the sheet cannot leave this page.
  bool refuseLeave = false;

 protected:
  bool OnInitDialog() override {
    edit_.CreateControl(GetHwnd(), 100, {4, 4, 200, 26}, WS_VISIBLE | WS_TABSTOP, GetTitle());
    return true;
  }
  bool OnSetActive() override { return Log("set"), true; }
  // Logs every attempt to leave, even a refused one; returning false keeps the page active.
  bool OnKillActive() override { return Log("kill"), !refuseLeave; }
  void OnApply() override { Log("apply"); }
  void OnReset() override { Log("reset"); }

 private:
  void Log(const char* what) { log_.push_back(std::string(what) + ":" + std::to_string(GetTitle().size())); }
  std::vector<std::string>& log_;
  Edit edit_;
};

TEST_F(DialogsTest, PropertySheetSwitchesPagesByTabAndEndsWithApply) {
  std::vector<std::string> log;
  // Title lengths give the numbers in the log: "set:4" comes from page one, and so on.
  LogPage one(u"系统设置", log), two(u"主屏", log), three(u"标题栏程序", log);  // 4, 2 and 5 characters
  PropertySheet sheet;
  sheet.SetTitle(u"系统设置 Bytrove");
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  sheet.AddPage(&three);
  SetDialogHookForTest([&](Dialog& d) {
    auto& s = static_cast<PropertySheet&>(d);
    Pump(100);
    EXPECT_EQ(s.GetActiveIndex(), 0);
    TabControl* tabs = s.GetTabControl();
    Rect tab;
    // The rect of tab 1 is in the tab control's client coordinates. The point 5 pixels inside it
    // is turned into screen coordinates because SendTap takes those.
    ASSERT_TRUE(tabs->GetItemRect(1, tab));
    Point p{tab.left + 5, tab.top + 5};
    ClientToScreen(tabs->GetHwnd(), p);
    SendTap(p);
    PumpUntil([&] { return s.GetActiveIndex() == 1; });
    EXPECT_TRUE(IsWindowVisible(two.GetHwnd()));
    EXPECT_FALSE(IsWindowVisible(one.GetHwnd()));
    // A page that refuses to be left stays.
    two.refuseLeave = true;
    // SetActivePage asks page two's OnKillActive first, so the refusal leaves index 1 active and
    // logs a "kill:2".
    EXPECT_FALSE(s.SetActivePage(0));
    EXPECT_EQ(s.GetActiveIndex(), 1);
    two.refuseLeave = false;
    s.PressOK();
  });
  // Trace of the log: "set:4" when page one opens; "kill:4" and "set:2" for the tap; "kill:2" for
  // the refused switch; "kill:2" again when PressOK leaves page two. Apply then reaches only the
  // two pages that were shown.
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // Page three was never shown: it gets no apply.
  EXPECT_EQ(log, (std::vector<std::string>{"set:4", "kill:4", "set:2", "kill:2", "kill:2", "apply:4", "apply:2"}));
  EXPECT_FALSE(three.WasShown());
}

TEST_F(DialogsTest, PageRemovedWhileActiveHandsOverToItsNeighbour) {
  std::vector<std::string> log;
  LogPage one(u"a", log), two(u"bb", log);
  PropertySheet sheet;
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  SetDialogHookForTest([&](Dialog& d) {
    auto& s = static_cast<PropertySheet&>(d);
    // Removing the active page makes its neighbour active and drops its tab, leaving one tab
    // titled "bb".
    EXPECT_TRUE(s.RemovePage(&one));
    EXPECT_EQ(s.GetActivePage(), &two);
    EXPECT_EQ(s.GetTabControl()->GetItemCount(), 1);
    EXPECT_EQ(s.GetTabControl()->GetItemText(0), u"bb");
    // The third argument becomes the tab text in place of the page title. Page two shifts to index
    // 1 and stays active.
    EXPECT_TRUE(s.InsertPage(0, &one, u"新"));
    EXPECT_EQ(s.GetTabControl()->GetItemText(0), u"新");
    EXPECT_EQ(s.GetActiveIndex(), 1);
    s.PressCancel();
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  // Cancel sends a reset to page two, and its entry is the last in the log.
  EXPECT_EQ(log.back(), "reset:2");
}

// The picture for the docs: a 240x320 screen with a dialog of controls.
class ShowcaseDialog : public Dialog {
 protected:
  // Controls are created in code here, not from a template, each with its own id under this
  // window.
  bool OnInitDialog() override {
    Hwnd me = GetHwnd();
    label_.CreateControl(me, 101, {4, 4, 236, 22}, WS_VISIBLE, u"资费标准名称：");
    name_.CreateControl(me, 102, {4, 22, 236, 44}, WS_VISIBLE | WS_TABSTOP, u"包月套餐");
    check_.CreateControl(me, 3, {4, 48, 236, 66}, WS_VISIBLE | WS_TABSTOP, u"不足1K按1K计算");
    check_.SetCheck(BST_CHECKED);
    // WS_GROUP starts a radio group that radio2_ joins, so checking radio1_ leaves radio2_
    // unchecked.
    radio1_.CreateControl(me, 4, {4, 68, 118, 86}, WS_VISIBLE | WS_GROUP, u"流量超出");
    radio2_.CreateControl(me, 5, {120, 68, 236, 86}, WS_VISIBLE, u"时间超出");
    radio1_.SetCheck(BST_CHECKED);
    unit_.CreateControl(me, 6, {4, 90, 100, 112}, WS_VISIBLE | WS_TABSTOP);
    for (const char16_t* u : {u"GB", u"MB", u"KB"}) unit_.AddString(u);
    unit_.SetCurSel(1);
    date_.CreateControl(me, 7, {104, 90, 236, 112}, WS_VISIBLE | WS_TABSTOP);
    SystemTime st;
    st.year = 2024, st.month = 5, st.day = 18;
    date_.SetSystemTime(st);
    list_.CreateControl(me, 8, {4, 116, 236, 210}, WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    list_.InsertColumn(0, u"时间", 90);
    list_.InsertColumn(1, u"时长", 65, LVCFMT_RIGHT);
    list_.InsertColumn(2, u"流量", 70, LVCFMT_RIGHT);
    const char16_t* rows[][3] = {{u"05/18/2024", u"0:12:03", u"1.25M"},
                                 {u"05/19/2024", u"1:02:44", u"8.40M"},
                                 {u"05/20/2024", u"0:00:51", u"120K"}};
    for (int i = 0; i < 3; ++i) {
      list_.InsertItem(i, rows[i][0]);
      list_.SetItemText(i, 1, rows[i][1]);
      list_.SetItemText(i, 2, rows[i][2]);
    }
    // Row 1 is selected; the picture test looks for its highlight.
    list_.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    slider_.CreateControl(me, 9, {4, 214, 236, 238}, WS_VISIBLE | WS_TABSTOP);
    slider_.SetPos(62);
    button_.CreateControl(me, 10, {150, 242, 236, 266}, WS_VISIBLE | WS_TABSTOP, u"浏览...");
    CreateSoftKeys({u"确定", IDOK, nullptr}, {u"取消", IDCANCEL, nullptr});
    return true;
  }

 private:
  StaticText label_;
  Edit name_;
  CheckBox check_;
  RadioButton radio1_, radio2_;
  ComboBox unit_;
  DateTimePicker date_;
  ListView list_;
  TrackBar slider_;
  Button button_;
};

TEST_F(DialogsTest, ScreenPictureOfADialogWithControls) {
  std::unique_ptr<Image> shot;
  SetDialogHookForTest([&](Dialog& d) {
    // CaptureWhen takes the screen once the given pixel (x 6, y 157 inside the list) shows the
    // highlight colour, so the picture is not taken before the list has been painted.
    shot = wintest::CaptureWhen([](Image& s) { return ImagePixel(s, 6, 116 + 20 + 1 + 18 + 2) == theme::kHighlight; });
    d.EndDialog(IDOK);
  });
  ShowcaseDialog dlg;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // Confirms a capture was taken before its pixels are read.
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), 240);
  EXPECT_EQ(shot->Height(), 320);
  // The selected list row is drawn in the highlight colour.
  EXPECT_EQ(ImagePixel(*shot, 6, 116 + 20 + 1 + 18 + 2), theme::kHighlight);
  // The PNG is written only when the environment variable names a folder; otherwise only the
  // pixels are checked.
  if (const char* dir = std::getenv("BYTROVE_DOCS_DIR")) SavePng(*shot, std::string(dir) + "/controls.png");
}

}  // namespace
