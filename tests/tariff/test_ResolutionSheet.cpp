// The plan editor on a display: the wizard driven page by page against a
// model on a private device root, with every message box answered and
// recorded, and the list page's picture in docs/plan-editor.png.
#include "tariff/CResolutionSheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "monitor/CDataCenter.h"
#include "platform/controls/Button.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/fs/DeviceFs.h"
#include "platform/win/Automation.h"
#include "platform/registry/Registry.h"
#include "platform/win/MenuBar.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tariff/CResolutionLister.h"
#include "tariff/CResolutionName.h"
#include "tariff/CResolutionProperty.h"
#include "tariff/CResolutionSelConn.h"
#include "tariff/PlanStore.h"
#include "tariff/UnitCode.h"
#include "tests/platform/win/DisplayTest.h"

using namespace plat;

namespace {

// The program directory on the device root. The model is built on it, and two tests break
// profile.xml inside it so that the store fails.
constexpr char16_t kDir[] = u"\\Program Files\\Bytrove\\";

// Puts the connection names into consecutive slots starting at 0, as in the rules tests.
TariffPlan Plan(std::u16string_view name, std::int32_t day, std::initializer_list<std::u16string_view> conns) {
  TariffPlan p;
  SetPlanText(p.name, name);
  p.CountDay = day;
  int slot = 0;
  for (auto c : conns) SetPlanText(p.Connection[slot++], c);
  return p;
}

// One message box as the hook saw it. LastBox and the delete and save tests read these.
struct Box {
  std::u16string text;
  std::u16string caption;
  std::uint32_t type;
};

class ResolutionSheetTest : public ::testing::Test {
 protected:
  // The order matters: a private temporary device root and a reset registry come first, then the
  // directories, and only then the model, so the model works inside the fresh root. The hook
  // records every message box and returns answer_, so no box waits for a user.
  void SetUp() override {
    REQUIRE_DISPLAY();
    char pattern[] = "/tmp/bytrove_editor_XXXXXX";
    // mkdtemp fills in the XXXXXX of pattern in place; the resulting path is copied into root_
    // before pattern goes out of scope.
    root_ = mkdtemp(pattern);
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
    ASSERT_TRUE(CreateDirectory(u"\\Program Files"));
    ASSERT_TRUE(CreateDirectory(kDir));
    model_ = std::make_unique<CDataCenter>(kDir, 0);
    ASSERT_NE(model_->Plans(), nullptr);
    SetMessageBoxHookForTest([this](const MessageBoxRequest& r) {
      boxes_.push_back({r.text, r.caption, r.type});
      return answer_;
    });
  }
  // Hooks are cleared before the model goes. An empty root_ means SetUp stopped before the
  // temporary directory was made, so nothing on the host needs removing. The device root and
  // registry are reset before their directory is deleted.
  void TearDown() override {
    SetDialogHookForTest({});
    SetMessageBoxHookForTest({});
    model_.reset();
    if (!root_.empty()) {
      SetDeviceRootForTest("");
      ResetRegistryForTest();
      std::filesystem::remove_all(root_);
    }
  }

  // Adds one plan under the model's lock; 1 is the result these tests expect from a successful
  // Add.
  void Seed(const TariffPlan& plan) {
    model_->Lock();
    ASSERT_EQ(model_->Plans()->Add(plan), 1);
    model_->Unlock();
  }
  // Copies every stored plan, in list order, while holding the lock.
  std::vector<TariffPlan> Stored() {
    std::vector<TariffPlan> out;
    model_->Lock();
    for (int i = 0; i < model_->Plans()->Count(); ++i) out.push_back(model_->Plans()->GetByIndex(i));
    model_->Unlock();
    return out;
  }
  // Runs the editor; drive gets the running sheet and leaves it open or not.
  int Run(const std::function<void(CResolutionSheet&)>& drive) {
    // The hook hands the running sheet to drive. If drive leaves the sheet open, it is ended with
    // IDCANCEL, so Run always returns with RunPlanEditor's result. drive is captured by reference
    // and the hook stays set until TearDown, so the hook is only meant to fire inside this call.
    SetDialogHookForTest([&](Dialog& d) {
      drive(static_cast<CResolutionSheet&>(d));
      if (!d.IsEnded()) d.EndDialog(IDCANCEL);
    });
    return RunPlanEditor(0, *model_);
  }
  // The last message shown, then forgotten.
  std::u16string LastBox() {
    if (boxes_.empty()) return u"<none>";
    std::u16string t = boxes_.back().text;
    boxes_.clear();
    return t;
  }

  static void Type(CResolutionPage& page, int id, std::u16string_view text) {
    // Sets the text directly, with no key events; Enter is the path a user would take.
    page.GetItem<Edit>(id)->SetText(text);
  }
  static std::u16string Text(CResolutionPage& page, int id) { return page.GetItem<Control>(id)->GetText(); }
  static std::u16string Unit(CResolutionPage& page, int id) {
    // The text of the list's current choice.
    auto* box = page.GetItem<ComboBox>(id);
    return box->GetLBText(box->GetCurSel());
  }
  static void ChooseUnit(CResolutionPage& page, int id, std::u16string_view name) {
    // Selects the item whose text matches name exactly.
    auto* box = page.GetItem<ComboBox>(id);
    box->SetCurSel(box->FindStringExact(name));
  }
  static std::vector<std::u16string> Rows(CResolutionSheet& s) {
    // Every row of the plan list, in display order.
    auto* list = s.Lister().GetItem<ListBox>(kIdResolutionPlanList);
    std::vector<std::u16string> rows;
    for (int i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetString(i));
    return rows;
  }
  static void Select(CResolutionSheet& s, int row) {
    // Setting the selection from code does not report it, so the selection change is sent by hand.
    // The lister only enables Edit and Delete once that message arrives.
    s.Lister().GetItem<ListBox>(kIdResolutionPlanList)->SetCurSel(row);
    // As a tap would report it, so the buttons follow.
    SendMessage(s.Lister().GetHwnd(), WM_COMMAND, MakeWParam(kIdResolutionPlanList, LBN_SELCHANGE),
                s.Lister().GetDlgItem(kIdResolutionPlanList));
  }
  static void Click(CResolutionPage& page, int id) {
    // Tries the control as a Button first; GetItem gives null for the wrong type, so the control
    // is then treated as a CheckBox.
    if (auto* b = page.GetItem<Button>(id)) b->Click();
    else page.GetItem<CheckBox>(id)->Click();
  }

  // A stylus tap on a row of the connections list.
  static void TapRow(CResolutionSheet& s, int row) {
    // The point is two row heights in from the left and in the middle of the row, counted from the
    // first visible row. For example, with rows 20 high, row 1 and the first row visible, the tap
    // lands at (40, 31). The tap goes through the message queue, so the helper waits until the
    // row's check has flipped.
    CVelCheckListBox& list = s.ConnectionsPage().List();
    const bool was = list.GetSel(row);
    const int h = list.RowHeight();
    Point p{h * 2, 1 + (row - list.FirstVisible()) * h + h / 2};
    ClientToScreen(list.GetHwnd(), p);
    ASSERT_TRUE(SendTap(p));
    ASSERT_TRUE(wintest::PumpUntil([&] { return list.GetSel(row) != was; }));
  }
  // A soft key of the current page: 0 back, 1 forward.
  static void SoftKey(CResolutionSheet& s, int key) {
    // Waits until the step changes. A soft key whose page refuses to move therefore fails the
    // assertion instead of passing silently.
    const int step = s.CurrentStep();
    PressSoftKey(static_cast<CResolutionPage*>(s.GetPage(step))->GetMenuBar(), key);
    ASSERT_TRUE(wintest::PumpUntil([&] { return s.CurrentStep() != step; }));
  }
  // The key path: the caret down to a row, Space, Escape to the name page
  // and Return back to the list, all as real key presses.
  static void TickByKeysBackAndForth(CResolutionSheet& s, int row) {
    CVelCheckListBox& list = s.ConnectionsPage().List();
    const bool was = list.GetSel(row);
    SetFocus(list.GetHwnd());
    // The caret is taken to start above the first row, so row 2 needs three Down presses.
    for (int k = 0; k <= row; ++k) ASSERT_TRUE(SendKey(VK_DOWN));
    ASSERT_TRUE(SendKey(VK_SPACE));
    ASSERT_TRUE(wintest::PumpUntil([&] { return list.GetSel(row) != was; }));
    ASSERT_TRUE(SendKey(VK_ESCAPE));
    // Escape leaves the connections page for the name page, and Return comes back; each step is
    // awaited before the next key is sent.
    ASSERT_TRUE(wintest::PumpUntil([&] { return s.CurrentStep() == CResolutionSheet::kStepName; }));
    ASSERT_TRUE(SendKey(VK_RETURN));
    ASSERT_TRUE(wintest::PumpUntil([&] { return s.CurrentStep() == CResolutionSheet::kStepConnections; }));
  }

  // A stylus tap in the middle of a control of a page.
  static void TapControl(CResolutionPage& page, int id) {
    // Taps the centre of the control's screen rectangle.
    Rect r;
    GetWindowRect(page.GetDlgItem(id), r);
    ASSERT_TRUE(SendTap({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  }
  // What a control of a page shows: an edit's text, a list's choice, an
  // option's check.
  static std::u16string Shows(CResolutionPage& page, int id) {
    // The CheckBox and ComboBox lookups come first because GetItem returns null for any other
    // type; everything else shows its window text.
    if (auto* box = page.GetItem<CheckBox>(id)) return box->GetCheck() == BST_CHECKED ? u"✓" : u"";
    if (auto* box = page.GetItem<ComboBox>(id)) return box->GetCurSel() < 0 ? u"" : box->GetLBText(box->GetCurSel());
    return Text(page, id);
  }
  // The user's way to make a control show text: a tap on an option, the
  // arrow keys through a list, a tap and keys over a field's text.
  static void Enter(CResolutionPage& page, int id, std::u16string_view text) {
    // Returning when the control already shows the text keeps a tap from turning an option off.
    if (Shows(page, id) == text) return;
    if (page.GetItem<CheckBox>(id)) {
      TapControl(page, id);
    } else if (auto* box = page.GetItem<ComboBox>(id)) {
      // The list is walked with Left and Right, one item per press, from the current choice to the
      // wanted one. From no choice (-1), one Right press reaches item 0.
      const int want = box->FindStringExact(text);
      ASSERT_GE(want, 0);
      SetFocus(box->GetHwnd());
      for (int k = box->GetCurSel(); k != want; k += want > k ? 1 : -1)
        ASSERT_TRUE(SendKey(want > k ? VK_RIGHT : VK_LEFT));
    } else {
      // The field is tapped, and typing starts only once it has focus; SendText replaces the text
      // the tap selected.
      TapControl(page, id);
      ASSERT_TRUE(wintest::PumpUntil([&] { return GetFocus() == page.GetDlgItem(id); }));
      ASSERT_TRUE(SendText(text));  // over the text the focusing tap selected
    }
    // Every path ends by waiting until the control shows the text, because the input was queued.
    ASSERT_TRUE(wintest::PumpUntil([&] { return Shows(page, id) == text; }));
  }

  // root_ is the temporary directory on the host. answer_ is what every message box returns, IDYES
  // unless a test changes it.
  std::string root_;
  std::unique_ptr<CDataCenter> model_;
  std::vector<Box> boxes_;
  int answer_ = IDYES;
};

TEST_F(ResolutionSheetTest, AddingAPlanWalksTheThreePagesAndSavesIt) {
  model_->AddConnection(u"CMNET");
  model_->AddConnection(u"CMWAP");
  model_->AddConnection(u"Wi-Fi");
  int steps[4] = {};
  Run([&](CResolutionSheet& s) {
    steps[0] = s.CurrentStep();
    // Nothing is selected yet, so Edit is off.
    EXPECT_FALSE(IsWindowEnabled(s.Lister().GetDlgItem(kIdResolutionEdit)));
    Click(s.Lister(), kIdResolutionAdd);
    ASSERT_EQ(s.CurrentStep(), CResolutionSheet::kStepName);
    CResolutionName& name = s.NamePage();
    // A new plan: zeros and the initial units.
    EXPECT_EQ(Text(name, kIdResolutionFlow), u"0");
    EXPECT_EQ(Unit(name, kIdResolutionFlowUnit), u"MB");
    EXPECT_EQ(Unit(name, kIdResolutionOnlineUnit), u"小时");
    EXPECT_EQ(Unit(name, kIdResolutionMoneyUnit), u"元");
    // An empty name stops Next and shows the first name-page message.
    EXPECT_FALSE(s.Next());
    EXPECT_EQ(LastBox(), u"资费标准名称不能为空");
    Type(name, kIdResolutionName, u"动感地带");
    Type(name, kIdResolutionFlow, u"30");
    Type(name, kIdResolutionMoney, u"20");
    ChooseUnit(name, kIdResolutionMoneyUnit, u"角");
    ASSERT_TRUE(s.Next());
    steps[1] = s.CurrentStep();
    CResolutionSelConn& conns = s.ConnectionsPage();
    ASSERT_EQ(conns.List().GetCount(), 3);
    EXPECT_FALSE(s.Next());
    EXPECT_EQ(LastBox(), u"请选择资费标准统计的连接");
    // Rows 0 and 2 are CMNET and Wi-Fi; they are saved into slots 0 and 1 with no gap between
    // them.
    conns.List().SetSel(0, true);
    conns.List().SetSel(2, true);
    ASSERT_TRUE(s.Next());
    steps[2] = s.CurrentStep();
    CResolutionProperty& over = s.OveragePage();
    // A volume was included: overage counts by data, time is not on offer.
    EXPECT_EQ(over.GetItem<CheckBox>(kIdResolutionByFlow)->GetCheck(), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(over.GetDlgItem(kIdResolutionByOnline)));
    EXPECT_FALSE(IsWindowEnabled(over.GetDlgItem(kIdResolutionOnlineStep)));
    EXPECT_TRUE(IsWindowEnabled(over.GetDlgItem(kIdResolutionFlowStep)));
    EXPECT_EQ(Unit(over, kIdResolutionFlowStepUnit), u"KB");
    EXPECT_EQ(Unit(over, kIdResolutionFlowCostUnit), u"分");
    EXPECT_EQ(Unit(over, kIdResolutionOnlineStepUnit), u"分钟");
    EXPECT_EQ(Unit(over, kIdResolutionCountDay), u"1");
    Type(over, kIdResolutionFlowStep, u"1");
    ChooseUnit(over, kIdResolutionFlowStepUnit, u"MB");
    Type(over, kIdResolutionFlowCost, u"1");
    ChooseUnit(over, kIdResolutionFlowCostUnit, u"元");
    // The day list starts at day 1, as its first shown value "1" indicates, so index 14 is day 15.
    over.GetItem<ComboBox>(kIdResolutionCountDay)->SetCurSel(14);
    // A volume plan takes a data alarm; the time alarm has no allowance to share.
    EXPECT_TRUE(IsWindowEnabled(over.GetDlgItem(kIdResolutionFlowAlarm)));
    EXPECT_FALSE(IsWindowEnabled(over.GetDlgItem(kIdResolutionOnlineAlarm)));
    Type(over, kIdResolutionFlowAlarm, u"80");
    // The last Next saves the plan and returns to the list, where its row appears.
    ASSERT_TRUE(s.Next());
    steps[3] = s.CurrentStep();
    EXPECT_EQ(Rows(s), (std::vector<std::u16string>{u"动感地带"}));
    PressSoftKey(s.Lister().GetMenuBar(), 1);  // "确定"
  });
  EXPECT_EQ((std::vector<int>{steps[0], steps[1], steps[2], steps[3]}), (std::vector<int>{0, 2, 3, 0}));
  // The two LastBox calls cleared what they read, so any box left here came after them.
  EXPECT_TRUE(boxes_.empty());
  std::vector<TariffPlan> plans = Stored();
  ASSERT_EQ(plans.size(), 1u);
  const TariffPlan& p = plans[0];
  EXPECT_EQ(PlanText(p.name), u"动感地带");
  EXPECT_EQ(p.FreeFlow, 30);
  EXPECT_EQ(p.FreeFlowR, kUnitMB);
  EXPECT_EQ(p.FreeMoney, 20);
  EXPECT_EQ(p.FreeMoneyR, kUnitJiao);
  EXPECT_EQ(PlanText(p.Connection[0]), u"CMNET");
  EXPECT_EQ(PlanText(p.Connection[1]), u"Wi-Fi");
  EXPECT_EQ(p.OverBy, kOverByFlow);
  EXPECT_EQ(p.OverFlow, 1);
  EXPECT_EQ(p.OverFlowR, kUnitMB);
  EXPECT_EQ(p.OverFlowCostR, kUnitYuan);
  EXPECT_EQ(p.CountDay, 15);
  EXPECT_EQ(p.AlermFlow, 80);
  EXPECT_EQ(p.AlermOnline, 0);
}

// Editing fills the pages from the stored plan. A day of 40 is shown and saved as a day the list
// holds. A flow unit that is not a data unit comes back as "MB". A connection the device no longer
// has stays listed and ticked. The plan keeps its id through the save.
TEST_F(ResolutionSheetTest, EditingShowsThePlanAndRefusesAnotherPlansName) {
  model_->AddConnection(u"CMNET");
  TariffPlan a = Plan(u"包月30", 1, {u"CMNET"});
  TariffPlan b = Plan(u"校园卡", 40, {u"CMNET", u"旧连接"});
  b.FreeOnline = 10;
  b.FreeOnlineR = kUnitDay;
  b.FreeFlowR = kUnitSecond;  // not a data unit: the list keeps "MB"
  b.OverBy = kOverByOnline;
  b.OverOnlineCostR = kUnitLi;
  Seed(a);
  Seed(b);
  // The id before editing; it is compared with the saved plan's id at the end.
  const std::uint32_t id = Stored()[1].id;
  Run([&](CResolutionSheet& s) {
    EXPECT_EQ(Rows(s), (std::vector<std::u16string>{u"包月30", u"校园卡"}));
    // Selecting row 1 makes EditedIndex 1. The name check skips that position, which is why "校园卡"
    // passes again after the refused rename.
    Select(s, 1);
    EXPECT_TRUE(IsWindowEnabled(s.Lister().GetDlgItem(kIdResolutionEdit)));
    Click(s.Lister(), kIdResolutionEdit);
    ASSERT_EQ(s.EditedIndex(), 1);
    CResolutionName& name = s.NamePage();
    EXPECT_EQ(Text(name, kIdResolutionName), u"校园卡");
    EXPECT_EQ(Text(name, kIdResolutionOnline), u"10");
    EXPECT_EQ(Unit(name, kIdResolutionOnlineUnit), u"天");
    EXPECT_EQ(Unit(name, kIdResolutionFlowUnit), u"MB");
    // The title names the plan being edited.
    EXPECT_EQ(GetWindowText(name.GetDlgItem(kIdResolutionTitle)), u"编辑资费标准  校园卡");
    Type(name, kIdResolutionName, u"包月30");
    EXPECT_FALSE(s.Next());
    EXPECT_EQ(LastBox(), u"同名资费已存在!");
    EXPECT_EQ(s.CurrentStep(), CResolutionSheet::kStepName);
    EXPECT_EQ(Text(name, kIdResolutionName), u"包月30");  // the entries stay
    Type(name, kIdResolutionName, u"校园卡");
    ASSERT_TRUE(s.Next());
    // The connection the device no longer has is still listed and checked.
    CVelCheckListBox& list = s.ConnectionsPage().List();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetString(1), u"旧连接");
    EXPECT_EQ(s.ConnectionsPage().CheckedNames(), (std::vector<std::u16string>{u"CMNET", u"旧连接"}));
    ASSERT_TRUE(s.Next());
    CResolutionProperty& over = s.OveragePage();
    EXPECT_EQ(over.GetItem<CheckBox>(kIdResolutionByOnline)->GetCheck(), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(over.GetDlgItem(kIdResolutionByFlow)));
    EXPECT_EQ(Unit(over, kIdResolutionOnlineCostUnit), u"厘");
    EXPECT_EQ(Unit(over, kIdResolutionCountDay), u"31");  // 40 is shown as 31
    // Day 31 differs from the other plan's day 1 on the shared CMNET.
    EXPECT_FALSE(s.Next());
    EXPECT_EQ(LastBox(), u"不能重复设置连接：\nCMNET 的结算日\n与资费：包月30 冲突");
    // Index 0 is day 1, the same as 包月30, so the shared CMNET no longer conflicts.
    over.GetItem<ComboBox>(kIdResolutionCountDay)->SetCurSel(0);
    ASSERT_TRUE(s.Next());
    // The edited position resets to -1 once the save is done.
    EXPECT_EQ(s.EditedIndex(), -1);
  });
  std::vector<TariffPlan> plans = Stored();
  ASSERT_EQ(plans.size(), 2u);
  EXPECT_EQ(plans[1].CountDay, 1);
  EXPECT_EQ(plans[1].FreeOnlineR, kUnitDay);
  // The saved flow unit is the one the list showed, "MB", not the stored seconds.
  EXPECT_EQ(plans[1].FreeFlowR, kUnitMB);
  EXPECT_EQ(PlanText(plans[1].Connection[1]), u"旧连接");
  EXPECT_EQ(plans[1].id, id);
}

// With no allowance, the two overage options exclude each other. Ticking one clears the other and
// swaps which fields are enabled; ticking the checked one again clears it. Saving with neither set
// stores OverBy 0, which leaves only the fee.
TEST_F(ResolutionSheetTest, OverageOptionsExcludeEachOtherAndNeitherMeansOnlyTheFee) {
  model_->AddConnection(u"CMNET");
  Run([&](CResolutionSheet& s) {
    Click(s.Lister(), kIdResolutionAdd);
    Type(s.NamePage(), kIdResolutionName, u"按量");
    ASSERT_TRUE(s.Next());
    s.ConnectionsPage().List().SetSel(0, true);
    ASSERT_TRUE(s.Next());
    CResolutionProperty& over = s.OveragePage();
    auto checked = [&](int id) { return over.GetItem<CheckBox>(id)->GetCheck() == BST_CHECKED; };
    auto enabled = [&](int id) { return IsWindowEnabled(over.GetDlgItem(id)); };
    // No allowance: both options on offer, both clear, their fields off.
    EXPECT_FALSE(checked(kIdResolutionByFlow) || checked(kIdResolutionByOnline));
    EXPECT_TRUE(enabled(kIdResolutionByFlow) && enabled(kIdResolutionByOnline));
    EXPECT_FALSE(enabled(kIdResolutionFlowCost) || enabled(kIdResolutionOnlineCostUnit));
    // Ticking the flow option turns its fields on.
    Click(over, kIdResolutionByFlow);
    EXPECT_TRUE(enabled(kIdResolutionFlowCost));
    // Ticking the time option clears the flow option and turns the flow fields off.
    Click(over, kIdResolutionByOnline);
    EXPECT_FALSE(checked(kIdResolutionByFlow));
    EXPECT_FALSE(enabled(kIdResolutionFlowCost));
    EXPECT_TRUE(enabled(kIdResolutionOnlineCostUnit));
    // A second tick on the time option clears it, leaving neither set.
    Click(over, kIdResolutionByOnline);
    EXPECT_FALSE(checked(kIdResolutionByFlow) || checked(kIdResolutionByOnline));
    ASSERT_TRUE(s.Next());
  });
  std::vector<TariffPlan> plans = Stored();
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].OverBy, 0);
}

// Escape goes back from the name page without running checks, and the bad "1.5" entry is dropped.
// The list comes back with Delete off, and the left soft key closes the editor with IDCANCEL. The
// stored allowance stays 0, and no box remains because LastBox consumed the only one.
TEST_F(ResolutionSheetTest, BackKeepsNothingUncheckedAndOnlyTheListCloses) {
  Seed(Plan(u"包月30", 1, {u"CMNET"}));
  int result = Run([&](CResolutionSheet& s) {
    Select(s, 0);
    Click(s.Lister(), kIdResolutionEdit);
    Type(s.NamePage(), kIdResolutionFlow, u"1.5");
    // Return goes forward, through the checks.
    SendMessage(s.NamePage().GetHwnd(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(LastBox(), u"包月流量必须为正整数");
    EXPECT_EQ(s.CurrentStep(), CResolutionSheet::kStepName);
    // Escape and the left soft key go back one step, unchecked.
    SendMessage(s.NamePage().GetHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(s.CurrentStep(), CResolutionSheet::kStepList);
    EXPECT_FALSE(s.IsEnded());
    EXPECT_EQ(Rows(s), (std::vector<std::u16string>{u"包月30"}));
    EXPECT_FALSE(IsWindowEnabled(s.Lister().GetDlgItem(kIdResolutionDelete)));
    PressSoftKey(s.Lister().GetMenuBar(), 0);  // "取消"
    EXPECT_TRUE(wintest::PumpUntil([&] { return s.IsEnded(); }));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(Stored()[0].FreeFlow, 0);
}

TEST_F(ResolutionSheetTest, TooManyConnectionsAreRefused) {
  // Eleven connections, GPRSA to GPRSK, one more than a plan may count.
  for (int i = 0; i < 11; ++i) model_->AddConnection((u"GPRS" + std::u16string(1, char16_t(u'A' + i))).c_str());
  Run([&](CResolutionSheet& s) {
    Click(s.Lister(), kIdResolutionAdd);
    Type(s.NamePage(), kIdResolutionName, u"多连接");
    ASSERT_TRUE(s.Next());
    for (int i = 0; i < 11; ++i) s.ConnectionsPage().List().SetSel(i, true);
    EXPECT_FALSE(s.Next());
    EXPECT_EQ(LastBox(), u"一个资费标准最多只能统计10个连接");
    // Unticking the eleventh row leaves exactly 10, which is allowed.
    s.ConnectionsPage().List().SetSel(10, false);
    EXPECT_TRUE(s.Next());
  });
}

// Delete first asks a yes/no question. An answer of IDNO keeps the row, and IDYES removes it from
// the list and the store. When the store cannot be written, the row stays and the model still
// holds that plan.
TEST_F(ResolutionSheetTest, DeleteAsksFirstAndAFailedDeleteKeepsTheRow) {
  Seed(Plan(u"包月30", 1, {}));
  Seed(Plan(u"校园卡", 1, {}));
  Run([&](CResolutionSheet& s) {
    Select(s, 0);
    // The hook returns IDNO for the confirmation that the next click brings up.
    answer_ = IDNO;
    Click(s.Lister(), kIdResolutionDelete);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, u"是否删除选中的资费标准？");
    EXPECT_EQ(boxes_[0].caption, u"Bytrove");
    EXPECT_EQ(boxes_[0].type, MB_YESNO | MB_ICONQUESTION);
    boxes_.clear();
    EXPECT_EQ(Rows(s).size(), 2u);
    answer_ = IDYES;
    Click(s.Lister(), kIdResolutionDelete);
    EXPECT_EQ(Rows(s), (std::vector<std::u16string>{u"校园卡"}));
    // The file cannot be read any more: the store refuses, the row stays.
    std::filesystem::remove(root_ + "/Program Files/Bytrove/profile.xml");
    // Replacing profile.xml with a directory of the same name makes every later write to it fail.
    std::filesystem::create_directory(root_ + "/Program Files/Bytrove/profile.xml");
    Select(s, 0);
    Click(s.Lister(), kIdResolutionDelete);
    EXPECT_EQ(Rows(s), (std::vector<std::u16string>{u"校园卡"}));
  });
  EXPECT_EQ(Stored().size(), 1u);
}

// The store is broken only after the overage page is reached, so just the final save fails. It
// shows one information box, stays on the overage page with the typed "512", and stores nothing.
TEST_F(ResolutionSheetTest, AFailedSaveIsReportedAndTheLastPageKeepsItsEntries) {
  model_->AddConnection(u"CMNET");
  Run([&](CResolutionSheet& s) {
    Click(s.Lister(), kIdResolutionAdd);
    Type(s.NamePage(), kIdResolutionName, u"新资费");
    ASSERT_TRUE(s.Next());
    s.ConnectionsPage().List().SetSel(0, true);
    ASSERT_TRUE(s.Next());
    std::filesystem::remove(root_ + "/Program Files/Bytrove/profile.xml");
    std::filesystem::create_directory(root_ + "/Program Files/Bytrove/profile.xml");
    Type(s.OveragePage(), kIdResolutionFlowStep, u"512");
    EXPECT_FALSE(s.Next());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, u"资费标准保存失败!");
    EXPECT_EQ(boxes_[0].type, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(s.CurrentStep(), CResolutionSheet::kStepOverage);
    EXPECT_EQ(Text(s.OveragePage(), kIdResolutionFlowStep), u"512");
  });
  EXPECT_TRUE(Stored().empty());
}

// Captures each page on a 240-wide screen and checks that the overage page's last rows fit inside
// the page and that the day list is one line high. Pictures are written only when the environment
// variables name a directory.
TEST_F(ResolutionSheetTest, PagesFitTheSmallScreenWithOneLineUnitLists) {
  model_->AddConnection(u"CMNET");
  model_->AddConnection(u"CMWAP");
  Seed(Plan(u"动感地带 30元包月", 1, {u"CMNET"}));
  Seed(Plan(u"校园卡", 15, {u"CMWAP"}));
  std::unique_ptr<Image> shot;
  const char* docs = std::getenv("BYTROVE_DOCS_DIR");
  const char* pages = std::getenv("BYTROVE_EDITOR_PAGES_DIR");  // pictures of the editing pages
  auto capture = [&](CResolutionSheet& s, const char* dir, const std::string& file) {
    // A predicate that is never true makes PumpUntil simply run the queue for the given time. This
    // happens before and after the forced repaint, so the capture shows a finished drawing.
    wintest::PumpUntil([] { return false; }, 300);
    UpdateWindow(s.GetHwnd());
    wintest::PumpUntil([] { return false; }, 200);
    shot = CaptureScreen(0);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 240);
    if (dir) SavePng(*shot, std::string(dir) + "/" + file);
  };
  Run([&](CResolutionSheet& s) {
    Select(s, 1);
    capture(s, docs, "plan-editor.png");
    Click(s.Lister(), kIdResolutionEdit);
    capture(s, pages, "plan-editor-name.png");
    ASSERT_TRUE(s.Next());
    capture(s, pages, "plan-editor-connections.png");
    ASSERT_TRUE(s.Next());
    capture(s, pages, "plan-editor-overage.png");
    // The last row of the overage page is on screen, and the day list is
    // one line high, not stretched down the page.
    Rect day, work;
    GetWindowRect(s.OveragePage().GetDlgItem(kIdResolutionCountDay), day);
    GetWindowRect(s.OveragePage().GetHwnd(), work);
    EXPECT_LE(day.bottom, work.bottom);
    // Anything under 40 pixels counts as one line and not a list stretched down the page.
    EXPECT_LT(day.Height(), 40);
    // The alarm rows follow the day, the time alarm last.
    Rect flowAlarm, onlineAlarm;
    GetWindowRect(s.OveragePage().GetDlgItem(kIdResolutionFlowAlarm), flowAlarm);
    GetWindowRect(s.OveragePage().GetDlgItem(kIdResolutionOnlineAlarm), onlineAlarm);
    EXPECT_GE(flowAlarm.top, day.bottom);
    EXPECT_GE(onlineAlarm.top, flowAlarm.bottom);
    EXPECT_LE(onlineAlarm.bottom, work.bottom);
  });
}


// Whatever the user ticks or unticks stays on the connections page as the
// wizard goes back and forth, and saving takes exactly that.
TEST_F(ResolutionSheetTest, TicksSurviveGoingBackAndForthAndAreWhatIsSaved) {
  using Names = std::vector<std::u16string>;
  // The connections are CMNET, CMWAP and Wi-Fi in rows 0 to 2, and the seeded plan counts the
  // first two. A new plan keeps the default day 1, the same as the seeded plan, so sharing CMNET
  // or CMWAP raises no conflict.
  struct Case {
    const char* path;
    bool editing;  // else a new plan
    std::function<void(CResolutionSheet&)> drive;
    Names shown;
  };
  const Case cases[] = {
      {"tap, back, next", false,
       [](CResolutionSheet& s) {
         TapRow(s, 1);
         SoftKey(s, 0);
         SoftKey(s, 1);
       },
       {u"CMWAP"}},
      {"untick and tick, back, next", true,
       [](CResolutionSheet& s) {
         // While editing, row 1 unticks CMWAP and row 2 ticks Wi-Fi, leaving CMNET and Wi-Fi.
         TapRow(s, 1);
         TapRow(s, 2);
         SoftKey(s, 0);
         SoftKey(s, 1);
       },
       {u"CMNET", u"Wi-Fi"}},
      {"Space, Escape, Return", false, [](CResolutionSheet& s) { TickByKeysBackAndForth(s, 2); }, {u"Wi-Fi"}},
      {"tap, next, back, change, back, next", false,
       [](CResolutionSheet& s) {
         TapRow(s, 0);
         SoftKey(s, 1);
         SoftKey(s, 0);
         // The tick kept from the first visit is undone here, so only Wi-Fi is left.
         TapRow(s, 0);
         TapRow(s, 2);
         SoftKey(s, 0);
         SoftKey(s, 1);
       },
       {u"Wi-Fi"}},
  };
  model_->AddConnection(u"CMNET");
  model_->AddConnection(u"CMWAP");
  model_->AddConnection(u"Wi-Fi");
  Seed(Plan(u"包月30", 1, {u"CMNET", u"CMWAP"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Names shown;
    Run([&](CResolutionSheet& s) {
      if (c.editing) {
        Select(s, 0);
        Click(s.Lister(), kIdResolutionEdit);
      } else {
        Click(s.Lister(), kIdResolutionAdd);
        Type(s.NamePage(), kIdResolutionName, u"新资费");
      }
      // Forward from the name page; every drive starts on the connections page.
      SoftKey(s, 1);
      c.drive(s);
      ASSERT_EQ(s.CurrentStep(), CResolutionSheet::kStepConnections);
      shown = s.ConnectionsPage().CheckedNames();
      // Forward to the overage page, then the finishing key saves and returns to the list with no
      // box.
      SoftKey(s, 1);
      SoftKey(s, 1);  // "完成"
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(LastBox(), u"<none>");
    std::vector<TariffPlan> plans = Stored();
    EXPECT_EQ(plans.size(), c.editing ? 1u : 2u);
    Names saved;
    // Non-empty slots are gathered in slot order, so they must match the ticked names exactly and
    // in order.
    for (const auto& slot : plans.back().Connection)
      if (!PlanText(slot).empty()) saved.emplace_back(PlanText(slot));
    EXPECT_EQ(saved, c.shown);
    // The next path starts from the seeded plan alone.
    model_->Lock();
    while (model_->Plans()->Count() > 1) model_->Plans()->Delete(1);
    model_->Unlock();
  }
}

// Ticks kept by going back belong to that edit alone, and the page still
// checks them on the way forward.
TEST_F(ResolutionSheetTest, KeptTicksStayWithTheirEditAndStillFaceTheChecks) {
  // Kept ticks still face the 10-connection and empty checks on the way forward. Leaving the edit
  // at the list drops them: the seeded plan then shows only its own GPRSA, and nothing is saved.
  for (int i = 0; i < 11; ++i) model_->AddConnection((u"GPRS" + std::u16string(1, char16_t(u'A' + i))).c_str());
  Seed(Plan(u"包月30", 1, {u"GPRSA"}));
  Run([&](CResolutionSheet& s) {
    Click(s.Lister(), kIdResolutionAdd);
    Type(s.NamePage(), kIdResolutionName, u"多连接");
    SoftKey(s, 1);
    // Toggle flips each row, so all 11 rows end up ticked.
    for (int i = 0; i < 11; ++i) s.ConnectionsPage().List().Toggle(i);
    SoftKey(s, 0);
    SoftKey(s, 1);
    EXPECT_EQ(s.ConnectionsPage().CheckedNames().size(), 11u);
    EXPECT_FALSE(s.Next());
    EXPECT_EQ(LastBox(), u"一个资费标准最多只能统计10个连接");
    // Toggling again clears all 11, so the empty check refuses.
    for (int i = 0; i < 11; ++i) s.ConnectionsPage().List().Toggle(i);
    SoftKey(s, 0);
    SoftKey(s, 1);
    EXPECT_FALSE(s.Next());
    EXPECT_EQ(LastBox(), u"请选择资费标准统计的连接");
    // Given up at the list: the next plan edited shows its own connections.
    s.ConnectionsPage().List().Toggle(5);
    SoftKey(s, 0);
    // The second Back leaves the name page for the list, which abandons the new plan together with
    // its kept ticks.
    SoftKey(s, 0);
    Select(s, 0);
    Click(s.Lister(), kIdResolutionEdit);
    SoftKey(s, 1);
    EXPECT_EQ(s.ConnectionsPage().CheckedNames(), (std::vector<std::u16string>{u"GPRSA"}));
  });
  EXPECT_EQ(Stored().size(), 1u);
}

// A control of the overage page, what it shows, and the plan field that
// text is saved as.
struct OverageEntry {
  // field points at the TariffPlan member that the text is saved as, so one loop can compare any
  // entry with the stored plan.
  int id;
  std::u16string_view text;
  std::int32_t TariffPlan::*field;
  std::int32_t saved;
};
using OverageEntries = std::vector<OverageEntry>;

// A plan with a 100 MB volume whose overage is counted by data, at 10 KB per 1 分, with a 50 % data
// alarm.
TariffPlan SeededVolumePlan() {
  TariffPlan p = Plan(u"包月30", 1, {u"CMNET"});
  p.FreeFlow = 100;
  p.FreeFlowR = kUnitMB;
  p.OverBy = kOverByFlow;
  p.OverFlow = 10;
  p.OverFlowR = kUnitKB;
  p.OverFlowCost = 1;
  p.OverFlowCostR = kUnitFen;
  p.AlermFlow = 50;
  return p;
}


// What the user enters on the overage page stays there as the wizard goes
// back and forth; a change on the name page shows where the user entered
// nothing; saving takes exactly what the page shows.
TEST_F(ResolutionSheetTest, OverageEntriesSurviveGoingBackAndForthAndAreWhatIsSaved) {
  using E = OverageEntry;
  const E flowStep{kIdResolutionFlowStep, u"512", &TariffPlan::OverFlow, 512};
  const E flowStepUnit{kIdResolutionFlowStepUnit, u"MB", &TariffPlan::OverFlowR, kUnitMB};
  const E flowCost{kIdResolutionFlowCost, u"3", &TariffPlan::OverFlowCost, 3};
  const E flowCostUnit{kIdResolutionFlowCostUnit, u"角", &TariffPlan::OverFlowCostR, kUnitJiao};
  const E day{kIdResolutionCountDay, u"15", &TariffPlan::CountDay, 15};
  const E flowAlarm{kIdResolutionFlowAlarm, u"80", &TariffPlan::AlermFlow, 80};
  const E flowAlarmShut{kIdResolutionFlowAlarm, u"0", &TariffPlan::AlermFlow, 0};
  const E onlineStep{kIdResolutionOnlineStep, u"30", &TariffPlan::OverOnline, 30};
  const E onlineStepUnit{kIdResolutionOnlineStepUnit, u"秒", &TariffPlan::OverOnlineR, kUnitSecond};
  const E onlineCost{kIdResolutionOnlineCost, u"2", &TariffPlan::OverOnlineCost, 2};
  const E byFlow{kIdResolutionByFlow, u"✓", &TariffPlan::OverBy, kOverByFlow};
  const E byOnline{kIdResolutionByOnline, u"✓", &TariffPlan::OverBy, kOverByOnline};
  // An option's "" means unticked; if neither option is ticked, OverBy is saved as 0.
  const E neitherFlow{kIdResolutionByFlow, u"", &TariffPlan::OverBy, 0};
  const E neitherOnline{kIdResolutionByOnline, u"", &TariffPlan::OverBy, 0};

  // Entries are entered in list order. In the cases, an option always comes before its fields
  // because those fields stay off until the option is ticked.
  auto enter = [](CResolutionSheet& s, const OverageEntries& entries) {
    for (const E& e : entries) Enter(s.OveragePage(), e.id, e.text);
  };
  auto backAndNext = [](CResolutionSheet& s) {
    SoftKey(s, 0);
    SoftKey(s, 1);
  };
  // Back to the name page, new allowances there, forward to the overage page.
  auto allowances = [](CResolutionSheet& s, std::u16string_view flow, std::u16string_view online) {
    // Two Backs from the overage page reach the name page; two forwards pass the connections page
    // and return.
    SoftKey(s, 0);
    SoftKey(s, 0);
    Type(s.NamePage(), kIdResolutionFlow, flow);
    Type(s.NamePage(), kIdResolutionOnline, online);
    SoftKey(s, 1);
    SoftKey(s, 1);
  };
  struct Case {
    const char* path;
    bool editing;  // the seeded volume plan, else a new plan without allowances
    std::function<void(CResolutionSheet&)> drive;  // starts and ends on the overage page
    OverageEntries shown;
  };
  // Worked outcomes from the cases below. A new data volume on the name page ticks the flow
  // option, unless the user had cleared that option. A volume turned into a time ticks the time
  // option and shows the data alarm as 0. A volume taken away and given back restores the alarm
  // entered before. Entries such as costs survive every trip.
  const Case cases[] = {
      {"fields, units, day and alarm entered, back, next", true,
       [&](CResolutionSheet& s) {
         enter(s, {flowStep, flowStepUnit, flowCost, flowCostUnit, day, flowAlarm});
         backAndNext(s);
       },
       {flowStep, flowStepUnit, flowCost, flowCostUnit, day, flowAlarm, byFlow}},
      {"option tapped, fields entered, Escape twice, Return twice", false,
       [&](CResolutionSheet& s) {
         enter(s, {byOnline, onlineStep, onlineStepUnit, onlineCost});
         // Escape twice reaches the name page and Return twice comes back; each key waits for its
         // step change before the next is sent.
         for (std::uint32_t vk : {VK_ESCAPE, VK_ESCAPE, VK_RETURN, VK_RETURN}) {
           const int step = s.CurrentStep();
           ASSERT_TRUE(SendKey(vk));
           ASSERT_TRUE(wintest::PumpUntil([&] { return s.CurrentStep() != step; }));
         }
       },
       {byOnline, onlineStep, onlineStepUnit, onlineCost}},
      {"entered over two visits", true,
       [&](CResolutionSheet& s) {
         enter(s, {flowStep});
         backAndNext(s);
         enter(s, {flowCost});
         allowances(s, u"100", u"0");
       },
       {flowStep, flowCost, byFlow}},
      {"a larger volume on the name page", true,
       [&](CResolutionSheet& s) {
         enter(s, {flowCost, flowAlarm});
         allowances(s, u"200", u"0");
       },
       {flowCost, flowAlarm, byFlow}},
      {"options untouched, a volume given on the name page", false,
       [&](CResolutionSheet& s) {
         enter(s, {day});
         allowances(s, u"100", u"0");
       },
       {day, byFlow}},
      {"the volume's option cleared, the volume changed", true,
       [&](CResolutionSheet& s) {
         enter(s, {neitherFlow});
         allowances(s, u"200", u"0");
       },
       {neitherFlow, neitherOnline}},
      {"the time option chosen, then a volume given on the name page", false,
       [&](CResolutionSheet& s) {
         enter(s, {byOnline, onlineCost});
         allowances(s, u"100", u"0");
       },
       {byFlow, onlineCost}},
      {"the volume turned into a time", true,
       [&](CResolutionSheet& s) {
         enter(s, {flowCost, flowAlarm});
         allowances(s, u"0", u"10");
       },
       {flowCost, flowAlarmShut, byOnline}},
      {"the volume taken away and given back", true,
       [&](CResolutionSheet& s) {
         enter(s, {flowAlarm});
         allowances(s, u"0", u"10");
         allowances(s, u"100", u"0");
       },
       {flowAlarm, byFlow}},
  };
  model_->AddConnection(u"CMNET");
  model_->AddConnection(u"Wi-Fi");
  const char* pages = std::getenv("BYTROVE_EDITOR_PAGES_DIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case starts from the seeded plan alone.
    model_->Lock();
    while (model_->Plans()->Count() > 0) model_->Plans()->Delete(0);
    model_->Unlock();
    Seed(SeededVolumePlan());
    Run([&](CResolutionSheet& s) {
      if (c.editing) {
        Select(s, 0);
        Click(s.Lister(), kIdResolutionEdit);
        SoftKey(s, 1);
      } else {
        Click(s.Lister(), kIdResolutionAdd);
        Type(s.NamePage(), kIdResolutionName, u"新资费");
        SoftKey(s, 1);
        // A new plan ticks Wi-Fi and not CMNET, so a day entered on its overage page cannot
        // conflict with the seeded plan's day 1.
        s.ConnectionsPage().List().SetSel(1, true);
      }
      SoftKey(s, 1);
      c.drive(s);
      ASSERT_EQ(s.CurrentStep(), CResolutionSheet::kStepOverage);
      for (const E& e : c.shown) EXPECT_EQ(Shows(s.OveragePage(), e.id), e.text) << "control " << e.id;
      // A picture is taken only for the first case and only when a directory is given; the file
      // name carries the screen's size.
      if (pages && &c == &cases[0]) {
        wintest::PumpUntil([] { return false; }, 300);
        UpdateWindow(s.GetHwnd());
        wintest::PumpUntil([] { return false; }, 200);
        std::unique_ptr<Image> shot = CaptureScreen(0);
        ASSERT_TRUE(shot);
        SavePng(*shot, std::string(pages) + "/plan-editor-overage-back-next-" + std::to_string(shot->Width()) +
                           "x" + std::to_string(shot->Height()) + ".png");
      }
      SoftKey(s, 1);  // "完成"
    });
    EXPECT_EQ(LastBox(), u"<none>");
    std::vector<TariffPlan> plans = Stored();
    ASSERT_EQ(plans.size(), c.editing ? 1u : 2u);
    // Each entry's saved figure is read from the stored plan through its member pointer.
    for (const E& e : c.shown) EXPECT_EQ(plans.back().*e.field, e.saved) << "control " << e.id;
  }
}

// Entries kept by going back belong to that edit alone, and the page still
// checks them on the way forward.
TEST_F(ResolutionSheetTest, KeptOverageEntriesStayWithTheirEditAndStillFaceTheChecks) {
  // An out-of-range alarm is kept through a trip back and forth and still refused on the way
  // forward. Leaving the edit at the list drops it, so editing again shows the stored 50 and 10,
  // and the store keeps 50.
  model_->AddConnection(u"CMNET");
  Seed(SeededVolumePlan());
  Run([&](CResolutionSheet& s) {
    Select(s, 0);
    Click(s.Lister(), kIdResolutionEdit);
    SoftKey(s, 1);
    SoftKey(s, 1);
    CResolutionProperty& over = s.OveragePage();
    Enter(over, kIdResolutionFlowAlarm, u"1001");
    Enter(over, kIdResolutionFlowStep, u"512");
    EXPECT_FALSE(s.Next());
    EXPECT_EQ(LastBox(), u"流量提醒必须为0到1000之间的整数");
    SoftKey(s, 0);
    SoftKey(s, 1);
    EXPECT_EQ(Shows(over, kIdResolutionFlowAlarm), u"1001");
    EXPECT_FALSE(s.Next());
    EXPECT_EQ(LastBox(), u"流量提醒必须为0到1000之间的整数");
    // Given up at the list: editing again shows the plan's own values.
    SoftKey(s, 0);
    SoftKey(s, 0);
    // Three Backs go from the overage page to connections, then to the name page, then to the
    // list.
    SoftKey(s, 0);
    Select(s, 0);
    Click(s.Lister(), kIdResolutionEdit);
    SoftKey(s, 1);
    SoftKey(s, 1);
    EXPECT_EQ(Shows(over, kIdResolutionFlowAlarm), u"50");
    EXPECT_EQ(Shows(over, kIdResolutionFlowStep), u"10");
  });
  EXPECT_EQ(LastBox(), u"<none>");
  EXPECT_EQ(Stored()[0].AlermFlow, 50);
}

}  // namespace
