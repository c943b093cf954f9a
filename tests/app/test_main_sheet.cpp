// The main sheet in the test's own process, on a frame over the simulated
// network: which pages the page list gives, how a page is found or put in
// place of the active one, the figures of connection and plan pages, the
// dial button, the connection list's requests, the view menu and the
// commands that hide the sheet or reach the frame. Needs a DISPLAY.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/CBytrove.h"
#include "app/CMainWindowEntry.h"
#include "app/CMainWindowIds.h"
#include "app/CMainWindowResolution.h"
#include "app/CMainWindowSheet.h"
#include "app/CMainWindowWelcome.h"
#include "app/FrameIds.h"
#include "config/SettingsRecord.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Text.h"
#include "platform/controls/Dialog.h"
#include "platform/controls/TabControl.h"
#include "platform/net/NetBackendStore.h"
#include "platform/net/NetSim.h"
#include "platform/shell/ShellExecute.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "tariff/PlanStore.h"
#include "tests/app/AppTest.h"
#include "tests/platform/win/DisplayTest.h"
#include "ui/controls/ListRows.h"

using namespace plat;
using wintest::PumpUntil;

namespace {

// Replaces the plan editor with a rebuild of the main sheet's pages, so sending kCmdPlanEditor
// rebuilds the pages from the current page list without opening any dialog.
class SheetFrame : public CBytrove {
 public:
  using CBytrove::CBytrove;

 protected:
  // The editor is driven by its own tests; here only what follows it counts.
  void OpenPlanEditor() override { RebuildMainSheetPages(); }
};

// Parses dotted IPv4 text with NetParseIpv4 into the number that NetSimConnect takes.
std::uint32_t Ip(const char* text) {
  std::uint32_t a = 0;
  NetParseIpv4(text, a);
  return a;
}

// Builds a kind 1 item whose tab text falls back to the name only when tab is null; an empty tab
// is kept as given, and the sheet then shows the name (UNINET below).
MainShowItem Conn(const char16_t* name, const char16_t* tab = nullptr) { return {1, name, tab ? tab : name}; }
// Builds a kind 2 item whose tab text is the plan's name.
MainShowItem Plan(const char16_t* name) { return {2, name, name}; }

// Reads the simulated state afresh on each call and gives 0 for a name the simulation does not
// have.
std::uint32_t SimStatus(const char16_t* name) {
  NetSimState s;
  NetSimRead(s);
  NetSimConnection* c = s.FindConnection(name);
  return c ? c->status : 0;
}

class MainSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    APP_REQUIRE_DISPLAY();
    root_ = std::make_unique<apptest::DeviceRoot>();
    // The three connections exist before any frame starts, and in this order; menu offsets such as
    // kCmdConnectionPage + 1 for CMWAP and the id 4354 for UNINET depend on it.
    for (const char16_t* name : {u"CMNET", u"CMWAP", u"UNINET"}) ASSERT_TRUE(NetSimAddConnection(name));
  }
  // The hooks are cleared first, then the frame is destroyed before the device root it runs on.
  void TearDown() override {
    SetMessageBoxHookForTest({});
    SetShellExecuteHookForTest(nullptr);
    frame_.reset();
    root_.reset();
  }

  // Started with "-minize", so the sheet appears only when Show sends the frame's command.
  SheetFrame& Start() {
    CBytrove::Options options;
    options.commandLine = u"-minize";
    options.programDir = apptest::kProgramDir;
    options.quitWithFrame = false;
    frame_ = std::make_unique<SheetFrame>(options);
    EXPECT_TRUE(frame_->CreateFrame());
    return *frame_;
  }
  // Valid only after Start, while the frame still has a model.
  CDataCenter& Model() { return *frame_->Model(); }
  void SetPages(const MainShowList& items) { Model().SetMainShow(items); }
  // Copies the connection names into the plan in order; freeFlow is the monthly allowance, and 0
  // leaves the plan without one (see the two plan tests). The model is locked around Add, which
  // must return 1.
  void AddPlan(const char16_t* name, std::vector<const char16_t*> connections, int freeFlow = 0) {
    TariffPlan plan;
    SetPlanText(plan.name, name);
    for (std::size_t i = 0; i < connections.size(); ++i) SetPlanText(plan.Connection[i], connections[i]);
    plan.FreeFlow = freeFlow;
    plan.FreeFlowR = 259;  // MB
    plan.FreeOnlineR = 515;
    plan.FreeMoneyR = 1028;
    plan.CountDay = 1;
    Model().Lock();
    ASSERT_EQ(Model().Plans()->Add(plan), 1);
    Model().Unlock();
  }
  // Shows the sheet through the same frame command the tray uses, then returns the sheet the frame
  // owns.
  CMainWindowSheet& Show() {
    SendMessage(frame_->GetHwnd(), WM_COMMAND, frame::kCmdShowSheet, 0);
    return frame_->MainSheet();
  }
  CMainWindowSheet& Sheet() { return frame_->MainSheet(); }
  // Reads the tab texts in tab order.
  std::vector<std::u16string> Tabs() {
    std::vector<std::u16string> out;
    TabControl* tabs = Sheet().GetTabControl();
    for (int i = 0; i < tabs->GetItemCount(); ++i) out.push_back(tabs->GetItemText(i));
    return out;
  }
  std::u16string Text(CMainWindowBase* page, int id) { return GetWindowText(page->GetDlgItem(id)); }
  // A command as the page's menu bar gives it.
  void PageCommand(CMainWindowBase* page, int id) {
    SendMessage(page->GetHwnd(), WM_COMMAND, MakeWParam(id, 0), 0);
    PumpUntil([] { return false; }, 50);  // lets the sheet let go of pages it took out
  }
  // Polls the model for up to 5000 ms while pumping messages.
  bool Active(const char16_t* name) {
    return PumpUntil([&] { return Model().IsSessionActive(name) != 0; }, 5000);
  }

  std::unique_ptr<apptest::DeviceRoot> root_;
  std::unique_ptr<SheetFrame> frame_;
};

TEST_F(MainSheet, EmptyPageListShowsOnlyTheWelcomePage) {
  Start();
  CMainWindowSheet& sheet = Show();
  ASSERT_NE(sheet.GetHwnd(), 0u);
  EXPECT_TRUE(IsWindowVisible(sheet.GetHwnd()));
  EXPECT_EQ(GetWindowText(sheet.GetHwnd()), u"Bytrove");
  ASSERT_EQ(sheet.GetPageCount(), 1);
  EXPECT_NE(dynamic_cast<CMainWindowWelcome*>(sheet.GetPage(0)), nullptr);
  EXPECT_EQ(Tabs(), std::vector<std::u16string>{u"欢迎"});
  // The sheet works on the frame's own model.
  EXPECT_EQ(sheet.Model(), frame_->Model());
}

TEST_F(MainSheet, PagesFollowThePageListAndSkipItemsThatCannotBeShown) {
  Start();
  // "包月" lists one connection that does not exist and one, "cmnet", that matches CMNET; "Orphan"
  // lists only the connection that does not exist.
  AddPlan(u"包月", {u"Nowhere", u"cmnet"});
  AddPlan(u"Orphan", {u"Nowhere"});
  // Of seven items, three give pages. "cmwap" gets a page with the tab 移动梦网, and "包月" gets one
  // through cmnet. "Gone" has no connection, "Orphan" no tracked connection and "Missing" no plan.
  // Kind 3 is not shown, and UNINET's empty tab shows its name.
  SetPages({Conn(u"cmwap", u"移动梦网"), Plan(u"包月"), Conn(u"Gone"), Plan(u"Orphan"), Plan(u"Missing"),
            MainShowItem{3, u"CMNET", u"三"}, Conn(u"UNINET", u"")});
  CMainWindowSheet& sheet = Show();
  // A tab without a display name shows the name.
  EXPECT_EQ(Tabs(), (std::vector<std::u16string>{u"移动梦网", u"包月", u"UNINET"}));
  ASSERT_EQ(sheet.GetPageCount(), 3);
  EXPECT_NE(dynamic_cast<CMainWindowEntry*>(sheet.GetPage(0)), nullptr);
  EXPECT_NE(dynamic_cast<CMainWindowResolution*>(sheet.GetPage(1)), nullptr);
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  // The title keeps the name as written in the item ("cmwap"), not the connection's own case.
  EXPECT_EQ(Text(sheet.GetMainPage(0), mainwnd::kTitle), u"cmwap");

  // Settings that leave nothing to show bring the welcome page back.
  SetPages({Conn(u"Gone")});
  // Through SheetFrame's override, this rebuilds the pages from a list whose only item cannot be
  // shown, so the welcome page returns.
  SendMessage(frame_->GetHwnd(), WM_COMMAND, frame::kCmdPlanEditor, 0);  // rebuilds the pages
  PumpUntil([] { return false; }, 50);
  ASSERT_EQ(sheet.GetPageCount(), 1);
  EXPECT_NE(dynamic_cast<CMainWindowWelcome*>(sheet.GetPage(0)), nullptr);
  EXPECT_TRUE(IsWindowVisible(sheet.GetPage(0)->GetHwnd()));
}

TEST_F(MainSheet, ChoosingAShownConnectionActivatesItsPage) {
  Start();
  SetPages({Conn(u"CMNET"), Conn(u"CMWAP")});
  CMainWindowSheet& sheet = Show();
  // Kept to check that the menu choice activates the existing page instead of making a new one.
  CMainWindowBase* second = sheet.GetMainPage(1);
  // "查看" → "连接" → CMWAP (the second tracked connection), names compared
  // ignoring case.
  PageCommand(sheet.GetActiveMainPage(), frame::kCmdConnectionPage + 1);
  EXPECT_EQ(sheet.GetPageCount(), 2);
  EXPECT_EQ(sheet.GetActiveMainPage(), second);
  // The lower-case name finds CMNET's page, so the request answers 1; the first page becomes
  // active and no page is added.
  EXPECT_EQ(SendMessage(frame_->GetHwnd(), frame::kMsgRequest, frame::kShowConnection,
                        reinterpret_cast<LParam>(u"cmnet")),
            1);
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  EXPECT_EQ(sheet.GetPageCount(), 2);
}

TEST_F(MainSheet, AnotherItemTakesTheActivePageOrItsPlace) {
  Start();
  AddPlan(u"套餐", {u"CMWAP"});
  SetPages({Conn(u"CMNET"), Conn(u"CMWAP", u"梦网")});
  CMainWindowSheet& sheet = Show();
  CMainWindowBase* first = sheet.GetMainPage(0);

  // Same kind: the page takes the item and the tab its name.
  PageCommand(first, frame::kCmdConnectionPage + 2);  // UNINET
  // Same kind, so the same page object stays at position 0 with the new item.
  EXPECT_EQ(sheet.GetMainPage(0), first);
  EXPECT_EQ(first->Item().id, u"UNINET");
  EXPECT_EQ(Text(first, mainwnd::kTitle), u"UNINET");
  EXPECT_EQ(Tabs(), (std::vector<std::u16string>{u"UNINET", u"梦网"}));

  // Another kind: a plan page at the same position, the tabs after it kept.
  PageCommand(first, frame::kCmdPlanPage + 0);
  ASSERT_EQ(sheet.GetPageCount(), 2);
  auto* plan = dynamic_cast<CMainWindowResolution*>(sheet.GetActiveMainPage());
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  EXPECT_EQ(Tabs(), (std::vector<std::u16string>{u"套餐", u"梦网"}));
  EXPECT_EQ(Text(plan, mainwnd::kTitle), u"套餐");

  // A plan index past the plans, or a connection that cannot have a page,
  // leaves the pages alone.
  PageCommand(plan, frame::kCmdPlanPage + 5);
  EXPECT_FALSE(sheet.ShowItem(Conn(u"Gone")));
  EXPECT_EQ(sheet.GetActiveMainPage(), plan);
  EXPECT_EQ(sheet.GetPageCount(), 2);
}

TEST_F(MainSheet, ConnectionPageShowsIdleThenLiveFigures) {
  Start();
  SetPages({Conn(u"CMNET")});
  CMainWindowSheet& sheet = Show();
  CMainWindowBase* page = sheet.GetActiveMainPage();
  // Four line breaks put "尚未连接" on the fifth line, beside the fifth label below, with the lines
  // above it empty.
  EXPECT_EQ(Text(page, mainwnd::kCurrentFigures), u"\n\n\n\n尚未连接");
  EXPECT_EQ(Text(page, mainwnd::kAddress), u"IP地址： -");
  EXPECT_EQ(Text(page, mainwnd::kDialButton), u"拨号连接");
  EXPECT_EQ(Text(page, mainwnd::kCurrentLabels), u"当前流量：\n发送：\n接收：\n当前时长：\n速度：");
  const std::u16string today = Text(page, mainwnd::kTodayFigures);
  // Today's figures take two lines, so one line break.
  EXPECT_EQ(std::count(today.begin(), today.end(), u'\n'), 1);

  // The monitor's change message brings the session in.
  ASSERT_TRUE(NetSimConnect(u"CMNET", Ip("10.0.0.2"), 4));
  // 2048 bytes sent plus 1024 received on session 4 is 3072 bytes; 3072 / 1024 gives the 3 KB
  // awaited below.
  ASSERT_TRUE(NetSimSetCounters(4, 2048, 1024));
  ASSERT_TRUE(Active(u"CMNET"));
  ASSERT_TRUE(PumpUntil([&] { return Text(page, mainwnd::kAddress) == u"IP地址： 10.0.0.2"; }, 5000));
  EXPECT_EQ(Text(page, mainwnd::kDialButton), u"挂断连接");
  std::u16string figures = Text(page, mainwnd::kCurrentFigures);
  EXPECT_EQ(std::count(figures.begin(), figures.end(), u'\n'), 4);
  EXPECT_EQ(figures.find(u"尚未连接"), std::u16string::npos);
  // A '<' would mean a token of the figures' template was left unexpanded.
  EXPECT_EQ(figures.find(u'<'), std::u16string::npos) << "every token expanded";
  EXPECT_TRUE(PumpUntil([&] { return Text(page, mainwnd::kCurrentFigures).rfind(u"3", 0) == 0; }, 5000))
      << "the session's 3 KB: " << std::string(figures.begin(), figures.end());
}

TEST_F(MainSheet, DialButtonDialsAndHangsUp) {
  Start();
  SetPages({Conn(u"CMWAP")});
  CMainWindowSheet& sheet = Show();
  CMainWindowBase* page = sheet.GetActiveMainPage();
  Hwnd button = page->GetDlgItem(mainwnd::kDialButton);

  // A failed dial leaves the button's text and enabled state as they were.
  ASSERT_TRUE(NetSimSetDialFails(u"CMWAP", true));
  SendMessage(page->GetHwnd(), WM_COMMAND, MakeWParam(mainwnd::kDialButton, BN_CLICKED), button);
  EXPECT_EQ(GetWindowText(button), u"拨号连接");
  EXPECT_TRUE(IsWindowEnabled(button));

  ASSERT_TRUE(NetSimSetDialFails(u"CMWAP", false));
  SendMessage(page->GetHwnd(), WM_COMMAND, MakeWParam(mainwnd::kDialButton, BN_CLICKED), button);
  EXPECT_EQ(GetWindowText(button), u"挂断连接");
  EXPECT_EQ(SimStatus(u"CMWAP"), kConnStatusConnected);
  ASSERT_TRUE(Active(u"CMWAP"));

  // The connection is active now, so the third click hangs up.
  SendMessage(page->GetHwnd(), WM_COMMAND, MakeWParam(mainwnd::kDialButton, BN_CLICKED), button);
  EXPECT_EQ(GetWindowText(button), u"拨号连接");
  EXPECT_EQ(SimStatus(u"CMWAP"), kConnStatusDisconnected);
  EXPECT_TRUE(IsWindowEnabled(button));
}

TEST_F(MainSheet, PlanPageWithoutAllowanceListsItsConnections) {
  Start();
  // "Nowhere" is not a tracked connection, so the list below holds CMWAP and CMNET in the plan's
  // order. The page list names "free" in lower case and still finds the plan.
  AddPlan(u"Free", {u"CMWAP", u"Nowhere", u"CMNET"});
  SetPages({Plan(u"free")});
  CMainWindowSheet& sheet = Show();
  auto* page = dynamic_cast<CMainWindowResolution*>(sheet.GetActiveMainPage());
  ASSERT_NE(page, nullptr);
  // The plan has no allowance (freeFlow 0): the bar shows the no-allowance text at position 0, and
  // the month line has no " / limit" part.
  EXPECT_EQ(page->UsageBar().GetText(), u"没有设置包月信息");
  EXPECT_EQ(page->UsageBar().GetPos(), 0);
  std::u16string month = Text(page, mainwnd::kPlanMonth);
  EXPECT_EQ(month.rfind(u"当月流量：", 0), 0u);
  EXPECT_NE(month.find(u"\n当月时长："), std::u16string::npos);
  EXPECT_EQ(month.find(u" / "), std::u16string::npos);
  EXPECT_EQ(Text(page, mainwnd::kPlanCost).rfind(u"当月费用：", 0), 0u);
  EXPECT_NE(Text(page, mainwnd::kPlanCost).find(u"\n下一结算日："), std::u16string::npos);

  // The tracked connections in plan order, the first selected; no session.
  CConnListBox& list = page->ConnList();
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetString(0), u"CMWAP");
  EXPECT_EQ(list.GetString(1), u"CMNET");
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_TRUE(IsWindowVisible(list.GetHwnd()));
  // With no session, the session's controls stay hidden and the connection list shows.
  for (int id : {mainwnd::kSessionLine, mainwnd::kSessionFigures, mainwnd::kHangUpButton, mainwnd::kAddress})
    EXPECT_FALSE(IsWindowVisible(page->GetDlgItem(id))) << id;

  // One of them comes online: its session replaces the list.
  ASSERT_TRUE(NetSimConnect(u"CMNET", Ip("10.0.0.7"), 6));
  ASSERT_TRUE(Active(u"CMNET"));
  ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(list.GetHwnd()); }, 5000));
  EXPECT_EQ(Text(page, mainwnd::kSessionLine), u"连接：CMNET");
  EXPECT_EQ(Text(page, mainwnd::kAddress), u"IP地址：10.0.0.7");
  EXPECT_TRUE(IsWindowVisible(page->GetDlgItem(mainwnd::kHangUpButton)));

  // Its hang-up button releases that connection.
  SendMessage(page->GetHwnd(), WM_COMMAND, MakeWParam(mainwnd::kHangUpButton, BN_CLICKED),
              page->GetDlgItem(mainwnd::kHangUpButton));
  // The hang-up is immediate in the simulation; the button keeps its text, and the list returns
  // only when the monitor sees the session end.
  EXPECT_EQ(SimStatus(u"CMNET"), kConnStatusDisconnected);
  EXPECT_EQ(Text(page, mainwnd::kHangUpButton), u"挂断");
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(list.GetHwnd()); }, 5000));
}

TEST_F(MainSheet, PlanWithAllowanceShowsItsShareInTheBar) {
  Start();
  AddPlan(u"None", {u"CMNET"});
  AddPlan(u"100M", {u"CMNET"}, 100);
  SetPages({Plan(u"None")});
  CMainWindowSheet& sheet = Show();
  auto* page = dynamic_cast<CMainWindowResolution*>(sheet.GetActiveMainPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->UsageBar().GetText(), u"没有设置包月信息");
  // The same page takes the plan with an allowance: its share replaces the
  // no-allowance label even at 0%.
  EXPECT_TRUE(sheet.ShowItem(Plan(u"100M")));
  EXPECT_EQ(sheet.GetActiveMainPage(), page);
  EXPECT_EQ(page->UsageBar().GetText(), u"0.0%");
  EXPECT_NE(Text(page, mainwnd::kPlanMonth).find(u" / 100MB\n当月时长："), std::u16string::npos);
}

TEST_F(MainSheet, ConnectionListRowsShowOrDialTheirConnection) {
  Start();
  AddPlan(u"套餐", {u"CMWAP", u"CMNET"});
  SetPages({Plan(u"套餐"), Conn(u"UNINET")});
  CMainWindowSheet& sheet = Show();
  CMainWindowBase* page = sheet.GetActiveMainPage();

  // Rows past the list are ignored.
  for (std::uint32_t message : {kMsgConnRowChosen, kMsgConnRowDial}) SendMessage(page->GetHwnd(), message, 2, 0);
  NetSimState s;
  NetSimRead(s);
  EXPECT_EQ(s.dialAttempts, 0u);
  EXPECT_EQ(sheet.GetActiveMainPage(), page);

  // Row 0 is CMWAP, the plan's first connection, and this message dials it.
  SendMessage(page->GetHwnd(), kMsgConnRowDial, 0, 0);
  EXPECT_EQ(SimStatus(u"CMWAP"), kConnStatusConnected);

  // "查看" of CMNET: its page takes the plan page's place.
  SendMessage(page->GetHwnd(), kMsgConnRowChosen, 1, 0);
  PumpUntil([] { return false; }, 50);
  CMainWindowBase* shown = sheet.GetActiveMainPage();
  ASSERT_NE(dynamic_cast<CMainWindowEntry*>(shown), nullptr);
  EXPECT_EQ(shown->Item().id, u"CMNET");
  EXPECT_EQ(Tabs(), (std::vector<std::u16string>{u"CMNET", u"UNINET"}));
}

TEST_F(MainSheet, ViewMenuIsMadeAnewOnEveryOpening) {
  Start();
  AddPlan(u"套餐", {u"CMWAP"});
  SetPages({Conn(u"CMNET")});
  CMainWindowSheet& sheet = Show();
  CMainWindowBase* page = sheet.GetActiveMainPage();
  // The same menu handle is opened twice; each WM_INITMENUPOPUP rebuilds its items, so the counts
  // stay the same and do not grow.
  HMenu view = page->ViewMenu();
  ASSERT_NE(view, nullptr);
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    SendMessage(page->GetHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WParam>(view), 0);
    // No bookmarks: "连接", "资费", "报表".
    ASSERT_EQ(GetMenuItemCount(view), 3);
    EXPECT_EQ(GetMenuString(view, 0, MF_BYPOSITION), u"连接");
    HMenu connections = GetSubMenu(view, 0);
    // Disconnect all (4097) comes first, then the three tracked connections from 4352; the third,
    // UNINET, is 4352 + 2 = 4354.
    ASSERT_EQ(GetMenuItemCount(connections), 4);
    EXPECT_EQ(GetMenuItemID(connections, 0), 4097u);
    EXPECT_EQ(GetMenuString(connections, 1, MF_BYPOSITION), u"CMNET(&B)");
    EXPECT_EQ(GetMenuItemID(connections, 3), 4354u);
    EXPECT_EQ(GetMenuString(view, 1, MF_BYPOSITION), u"资费");
    HMenu plans = GetSubMenu(view, 1);
    ASSERT_EQ(GetMenuItemCount(plans), 1);
    // The first plan's id is 5120 + 0.
    EXPECT_EQ(GetMenuItemID(plans, 0), 5120u);
    EXPECT_EQ(GetMenuString(plans, 0, MF_BYPOSITION), u"套餐(&A)");
    EXPECT_EQ(GetMenuItemID(view, 2), 8470u);
    EXPECT_EQ(GetMenuString(view, 2, MF_BYPOSITION), u"报表");
  }
  HMenu menu = page->MainMenu();
  std::vector<std::u16string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) texts.push_back(GetMenuString(menu, i, MF_BYPOSITION));
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"设置资费...", u"系统设置...", u"关于...", u"退出程序", u"最小化"}));
}

TEST_F(MainSheet, MinimiseAndCancelHideTheSheetAndQuitAsksTheFrame) {
  Start();
  CMainWindowSheet& sheet = Show();
  CMainWindowBase* page = sheet.GetActiveMainPage();
  PageCommand(page, frame::kCmdHideSheet);
  EXPECT_FALSE(IsWindowVisible(sheet.GetHwnd()));
  Show();
  EXPECT_TRUE(IsWindowVisible(sheet.GetHwnd()));
  // Hiding and showing again keeps the same page objects.
  EXPECT_EQ(sheet.GetActiveMainPage(), page) << "hiding keeps the pages";
  // IDCANCEL hides the sheet the same way as kCmdHideSheet.
  SendMessage(sheet.GetHwnd(), WM_COMMAND, MakeWParam(IDCANCEL, 0), 0);
  EXPECT_FALSE(IsWindowVisible(sheet.GetHwnd()));
  Show();

  std::vector<std::u16string> asked;
  SetMessageBoxHookForTest([&](const MessageBoxRequest& r) {
    asked.push_back(r.text);
    return IDNO;
  });
  // The page passes quit on to the frame, which asks; IDNO leaves the sheet up.
  PageCommand(page, frame::kCmdQuit);
  ASSERT_TRUE(PumpUntil([&] { return !asked.empty(); }));
  EXPECT_EQ(asked[0], u"退出Bytrove\n将无法统计到您的上网流量\n确认退出吗？");
  EXPECT_TRUE(IsWindowVisible(sheet.GetHwnd()));
}

TEST_F(MainSheet, ShownAgainItShowsWhatChangedWhileItWasHidden) {
  Start();
  SetPages({Conn(u"CMNET")});
  CMainWindowSheet& sheet = Show();
  CMainWindowBase* page = sheet.GetActiveMainPage();
  ASSERT_TRUE(NetSimConnect(u"CMNET", Ip("10.0.0.2"), 4));
  ASSERT_TRUE(Active(u"CMNET"));
  ASSERT_TRUE(PumpUntil([&] { return Text(page, mainwnd::kDialButton) == u"挂断连接"; }, 5000));

  // Hidden, the session ends; the refreshes pass the hidden sheet by.
  PageCommand(page, frame::kCmdHideSheet);
  ASSERT_TRUE(NetSimDisconnect(u"CMNET"));
  ASSERT_TRUE(PumpUntil([&] { return Model().IsSessionActive(u"CMNET") == 0; }, 5000));
  PumpUntil([] { return false; }, 300);
  // While the sheet is hidden, refreshes skip it, so the button still shows the ended session as
  // live.
  ASSERT_EQ(Text(page, mainwnd::kDialButton), u"挂断连接");

  // Shown again, it shows the ended session at once, not at the next change.
  Show();
  EXPECT_EQ(Text(page, mainwnd::kDialButton), u"拨号连接");
  EXPECT_EQ(Text(page, mainwnd::kAddress), u"IP地址： -");
}

TEST_F(MainSheet, TheReportOpensOnTheSubjectOfTheActivePage) {
  Start();
  AddPlan(u"套餐", {u"CMWAP"});
  // With no sheet yet, the subject has type 0.
  EXPECT_EQ(frame_->ReportSubject().type, 0) << "no sheet yet: the report picks its first connection";
  SetPages({Plan(u"套餐"), Conn(u"CMNET")});
  CMainWindowSheet& sheet = Show();
  std::vector<std::u16string> titles;
  SetDialogHookForTest([&](Dialog& d) {
    titles.push_back(GetWindowText(d.GetHwnd()));
    d.EndDialog(IDOK);
  });
  // Each report dialog is ended at once with IDOK; its caption names the subject of the page
  // active when the report was asked for.
  ASSERT_TRUE(sheet.SetActivePage(0));
  PageCommand(sheet.GetActiveMainPage(), frame::kCmdReport);
  ASSERT_TRUE(sheet.SetActivePage(1));
  PageCommand(sheet.GetActiveMainPage(), frame::kCmdReport);
  SetDialogHookForTest({});
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(plat::WideToUtf8(titles[0]), plat::WideToUtf8(u"明细: 套餐 (当月)"));
  EXPECT_EQ(plat::WideToUtf8(titles[1]), plat::WideToUtf8(u"明细: CMNET (当月)"));
}

TEST_F(MainSheet, WelcomeLinkOpensTheAddress) {
  // Static, so the lambda can use it without a capture and stay convertible to a plain function
  // pointer.
  static std::vector<std::string> opened;
  opened.clear();
  SetShellExecuteHookForTest([](const std::vector<std::string>& argv) {
    opened = argv;
    return true;
  });
  Start();
  CMainWindowBase* page = Show().GetActiveMainPage();
  Hwnd link = page->GetDlgItem(mainwnd::kWelcomeLink);
  SendMessage(page->GetHwnd(), WM_COMMAND, MakeWParam(mainwnd::kWelcomeLink, STN_CLICKED), link);
  ASSERT_FALSE(opened.empty());
  // The reinterpret_cast lets the u8 literal build a std::string whether its characters are char
  // or char8_t.
  std::string address(reinterpret_cast<const char*>(u8"http://www.bytrove.example.com/"));
  // The address may be at any position in the arguments, so the whole argument list is searched.
  EXPECT_NE(std::find(opened.begin(), opened.end(), address), opened.end());
}

}  // namespace
