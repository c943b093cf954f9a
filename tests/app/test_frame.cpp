// The frame in the test's own process, with the device shell beside it on
// the simulated network: the tray menu built from the connection table,
// dialling and hanging up from it, the quit question, the monitor's refresh
// message, and the service requests.
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/CBytrove.h"
#include "app/FrameIds.h"
#include "config/SettingsRecord.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Format.h"
#include "platform/base/Text.h"
#include "platform/controls/Dialog.h"
#include "platform/net/NetBackendStore.h"
#include "platform/registry/Registry.h"
#include "platform/shell/ShellExecute.h"
#include "platform/net/NetSim.h"
#include "platform/win/Automation.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "tests/app/AppTest.h"
#include "tests/platform/win/DisplayTest.h"

using namespace plat;

namespace {

struct MenuItemSeen {
  std::uint32_t id;
  std::u16string text;
  bool checked;
  bool popup;
};

std::vector<MenuItemSeen> Items(HMenu menu) {
  std::vector<MenuItemSeen> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    std::uint32_t state = GetMenuState(menu, i, MF_BYPOSITION);
    out.push_back({GetMenuItemID(menu, i), GetMenuString(menu, i, MF_BYPOSITION), (state & MF_CHECKED) != 0,
                   GetSubMenu(menu, i) != nullptr});
  }
  return out;
}

// The frame with the menu answered by the test and the sheet's places
// counted.
class TestFrame : public CBytrove {
 public:
  using CBytrove::CBytrove;
  struct Tracked {
    std::uint32_t flags;
    int x, y;
    std::vector<MenuItemSeen> top, connections;
  };
  std::vector<Tracked> tracked;
  int choose = 0;  // the command the "finger" picks, 0 to dismiss
  int refreshes = 0;
  int sheetShown = 0;
  std::uint32_t settleMs = 1000;

 protected:
  std::uint32_t TrackTrayMenu(HMenu menu, std::uint32_t flags, int x, int y) override {
    tracked.push_back({flags, x, y, Items(menu), Items(GetSubMenu(menu, 0))});
    if (choose) PostMessage(GetHwnd(), WM_COMMAND, static_cast<WParam>(choose), 0);
    return choose != 0;
  }
  std::uint32_t SettleMs() const override { return settleMs; }
  void RefreshMainSheet() override { ++refreshes; }
  void ShowMainSheet() override { ++sheetShown; }
};

std::uint32_t Ip(const char* text) {
  std::uint32_t a = 0;
  NetParseIpv4(text, a);
  return a;
}

// A child of the shell's title bar with this title (and class, when given).
bool InTitleBar(const char16_t* title, const char16_t* className = nullptr) {
  Hwnd bar = FindWindow(u"HHTaskBar", u"");
  for (Hwnd child : GetChildWindows(bar))
    if (GetWindowText(child) == title && (!className || GetClassName(child) == className)) return true;
  return false;
}
bool TrayIconShown() { return InTitleBar(u"Bytrove", u"TrayIcon"); }
bool TitleIconShown() { return InTitleBar(u"Bytrove Notify"); }

bool TodayItemRegistered() {
  RegKey key;
  return key.Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Today\\Items\\Bytrove") == ERROR_SUCCESS;
}

int g_todaySyncs = 0;
LResult TodayItemProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  if (msg == WM_TODAY_SYNC) ++g_todaySyncs;
  return DefWindowProc(hwnd, msg, w, l);
}

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    APP_REQUIRE_DISPLAY();
    root_ = std::make_unique<apptest::DeviceRoot>();
    shell_ = apptest::StartShell();
    ASSERT_GT(shell_, 0) << "the device shell did not come up";
  }
  void TearDown() override {
    SetMessageBoxHookForTest({});
    frame_.reset();
    apptest::Stop(shell_);
    root_.reset();
  }
  TestFrame& Start(const char16_t* commandLine = u"-minize") {
    CBytrove::Options options;
    options.commandLine = commandLine;
    options.programDir = apptest::kProgramDir;
    options.quitWithFrame = false;
    frame_ = std::make_unique<TestFrame>(options);
    EXPECT_TRUE(frame_->CreateFrame());
    return *frame_;
  }
  bool Active(const char16_t* name) {
    return wintest::PumpUntil([&] { return frame_->Model()->IsSessionActive(name) != 0; }, 5000);
  }

  std::unique_ptr<apptest::DeviceRoot> root_;
  pid_t shell_ = -1;
  std::unique_ptr<TestFrame> frame_;
};

TEST_F(Frame, StartsHiddenWithTrayIconAndShowsTheSheetUnlessMinimised) {
  TestFrame& f = Start(u"-MINIZE");
  EXPECT_EQ(f.sheetShown, 0);
  EXPECT_FALSE(IsWindowVisible(f.GetHwnd()));
  EXPECT_EQ(GetWindowText(f.GetHwnd()), u"Bytrove");
  EXPECT_TRUE(f.HasTrayIcon());
  EXPECT_TRUE(wintest::PumpUntil(TrayIconShown));
  // The title-bar icon sits in the shell's bar.
  EXPECT_TRUE(TitleIconShown());
  frame_.reset();

  TestFrame& g = Start(u"");
  EXPECT_EQ(g.sheetShown, 1);
  SendMessage(g.GetHwnd(), WM_COMMAND, frame::kCmdShowSheet, 0);
  EXPECT_EQ(g.sheetShown, 2);
}

TEST_F(Frame, TrayMenuListsEveryConnectionWithLettersAndChecks) {
  for (int i = 0; i < 27; ++i) ASSERT_TRUE(NetSimAddConnection(Format(u"GPRS%02d", i)));
  ASSERT_TRUE(NetSimConnect(u"GPRS01", Ip("10.0.0.2"), 4));
  TestFrame& f = Start();
  ASSERT_TRUE(Active(u"GPRS01"));

  SendMessage(f.GetHwnd(), frame::kMsgTodayMenu, frame::kIconLarge, WM_LBUTTONDOWN);
  ASSERT_EQ(f.tracked.size(), 1u);
  const auto& t = f.tracked[0];
  Rect desktop;
  GetWindowRect(GetDesktopWindow(), desktop);
  EXPECT_EQ(t.flags, TPM_RIGHTALIGN | TPM_BOTTOMALIGN);
  EXPECT_EQ(t.x, desktop.right);
  EXPECT_EQ(t.y, desktop.bottom);

  // "连接", "最大化": the bookmark lists are empty, so no "书签".
  ASSERT_EQ(t.top.size(), 2u);
  EXPECT_TRUE(t.top[0].popup);
  EXPECT_EQ(t.top[0].text, u"连接");
  EXPECT_EQ(t.top[1].id, 8246u);
  EXPECT_EQ(t.top[1].text, u"最大化");

  ASSERT_EQ(t.connections.size(), 28u);  // disconnect all, then 27 connections; no placeholder
  EXPECT_EQ(t.connections[0].id, 4097u);
  EXPECT_EQ(t.connections[0].text, u"全部断开(&A)");
  struct {
    int row;
    const char16_t* text;
    bool checked;
  } cases[] = {{1, u"GPRS00(&B)", false}, {2, u"GPRS01(&C)", true}, {25, u"GPRS24(&Z)", false},
               {26, u"GPRS25(&A)", false}, {27, u"GPRS26(&B)", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(t.connections[c.row].id, 4608u + c.row - 1);
    EXPECT_EQ(t.connections[c.row].text, c.text);
    EXPECT_EQ(t.connections[c.row].checked, c.checked);
  }

  // The Today item's tap-and-hold: top-left corner at the point.
  SendMessage(f.GetHwnd(), frame::kMsgTodayMenu, TodayMenuWParam(30, 100), 0);
  ASSERT_EQ(f.tracked.size(), 2u);
  EXPECT_EQ(f.tracked[1].flags, TPM_LEFTALIGN | TPM_TOPALIGN);
  EXPECT_EQ(f.tracked[1].x, 30);
  EXPECT_EQ(f.tracked[1].y, 100);
  // Other mouse messages of the tray icon bring nothing up.
  SendMessage(f.GetHwnd(), frame::kMsgTodayMenu, frame::kIconLarge, WM_LBUTTONUP);
  EXPECT_EQ(f.tracked.size(), 2u);
}

TEST_F(Frame, TrayMenuDialsHangsUpAndDisconnectsAll) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  ASSERT_TRUE(NetSimAddConnection(u"CMWAP"));
  TestFrame& f = Start();
  auto status = [](const char16_t* name) {
    NetSimState s;
    NetSimRead(s);
    return s.FindConnection(name)->status;
  };
  auto dials = [] {
    NetSimState s;
    NetSimRead(s);
    return s.dialAttempts;
  };

  // Nothing active: disconnect all dials nothing and releases nothing.
  f.choose = frame::kCmdDisconnectAll;
  SendMessage(f.GetHwnd(), frame::kMsgTodayMenu, 0, WM_LBUTTONDOWN);
  wintest::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(dials(), 0u);

  f.choose = frame::kCmdToggleConnection + 1;  // CMWAP is not active: dial
  SendMessage(f.GetHwnd(), frame::kMsgTodayMenu, 0, WM_LBUTTONDOWN);
  ASSERT_TRUE(wintest::PumpUntil([&] { return status(u"CMWAP") == kConnStatusConnected; }));
  ASSERT_EQ(f.DialList().size(), 1u);
  EXPECT_EQ(f.DialList().front().name, u"CMWAP");
  EXPECT_NE(f.DialList().front().handle, nullptr);
  ASSERT_TRUE(Active(u"CMWAP"));

  SendMessage(f.GetHwnd(), frame::kMsgTodayMenu, 0, WM_LBUTTONDOWN);  // active now: hang up
  ASSERT_TRUE(wintest::PumpUntil([&] { return status(u"CMWAP") == kConnStatusDisconnected; }));
  EXPECT_EQ(f.DialList().front().handle, nullptr);
  EXPECT_EQ(status(u"CMNET"), kConnStatusDisconnected);

  // A connection dialled outside the program is hung up by disconnect all.
  ASSERT_TRUE(NetSimConnect(u"CMNET", Ip("10.0.0.9"), 5));
  ASSERT_TRUE(Active(u"CMNET"));
  f.choose = frame::kCmdDisconnectAll;
  SendMessage(f.GetHwnd(), frame::kMsgTodayMenu, 0, WM_LBUTTONDOWN);
  ASSERT_TRUE(wintest::PumpUntil([&] { return status(u"CMNET") == kConnStatusDisconnected; }));
  EXPECT_EQ(f.DialList().size(), 2u);  // the temporary entry joins the list
}

std::uint32_t SimStatus(const char16_t* name) {
  NetSimState s;
  NetSimRead(s);
  NetSimConnection* c = s.FindConnection(name);
  return c ? c->status : 0;
}

TEST_F(Frame, RedialAfterADropAndADoubleTapLeaveTheConnectionUp) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  TestFrame& f = Start();
  Hwnd h = f.GetHwnd();
  auto dial = [&] { return SendMessage(h, frame::kMsgRequest, frame::kDial, reinterpret_cast<LParam>(u"CMNET")); };

  // A double tap: the second dial comes before the monitor saw the first.
  ASSERT_EQ(dial(), 1);
  EXPECT_EQ(dial(), 1);
  EXPECT_EQ(SimStatus(u"CMNET"), kConnStatusConnected) << "the second dial hung up the first";
  ASSERT_TRUE(Active(u"CMNET"));

  // The connection drops; dialling it again brings it back and keeps it.
  ASSERT_TRUE(NetSimDisconnect(u"CMNET"));
  ASSERT_TRUE(wintest::PumpUntil([&] { return f.Model()->IsSessionActive(u"CMNET") == 0; }, 5000));
  EXPECT_EQ(dial(), 1);
  EXPECT_EQ(SimStatus(u"CMNET"), kConnStatusConnected) << "the redial hung itself up";
  ASSERT_EQ(f.DialList().size(), 1u);
  EXPECT_NE(f.DialList().front().handle, nullptr);
  ASSERT_TRUE(Active(u"CMNET"));

  // The handle held is the live one: hanging up ends the connection.
  EXPECT_EQ(SendMessage(h, frame::kMsgRequest, frame::kHangUp, reinterpret_cast<LParam>(u"CMNET")), 1);
  EXPECT_EQ(SimStatus(u"CMNET"), kConnStatusDisconnected);
}

TEST_F(Frame, DisconnectAllReleasesEveryConnectionWithoutWaitingOnEach) {
  const std::vector<std::u16string> names{u"C1", u"C2", u"C3", u"C4", u"C5"};
  for (std::size_t i = 0; i < names.size(); ++i) ASSERT_TRUE(NetSimAddConnection(names[i]));
  TestFrame& f = Start();
  // Long enough that a wait per connection, or any wait for it at all,
  // would show: the settling must still be running when the command returns.
  f.settleMs = 600000;
  for (std::size_t i = 0; i < names.size(); ++i)
    ASSERT_TRUE(NetSimConnect(names[i], Ip("10.0.0.1") + static_cast<std::uint32_t>(i << 24), 10 + i));
  for (const auto& name : names) ASSERT_TRUE(Active(name.c_str()));

  auto began = std::chrono::steady_clock::now();
  SendMessage(f.GetHwnd(), WM_COMMAND, frame::kCmdDisconnectAll, 0);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
  RecordProperty("disconnect_all_ms", static_cast<int>(took.count()));
  for (const auto& name : names) {
    EXPECT_EQ(SimStatus(name.c_str()), kConnStatusDisconnected) << plat::WideToUtf8(name);
    EXPECT_TRUE(f.IsReleasing(name.c_str())) << "the settling was waited out";
  }
  // The monitor's changes, some sent before it saw the releases, do not
  // put the connections back on the sheet while they settle.
  const int refreshes = f.refreshes;
  PostMessage(f.GetHwnd(), frame::kMsgModelChanged, 0, 0);
  wintest::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(f.refreshes, refreshes);

  // While the monitor may still call them active, the toggle takes a
  // released connection as idle (it dials), and disconnect all leaves the
  // released ones alone rather than dialling them to get a handle.
  std::uint64_t dialsBefore = [] {
    NetSimState s;
    NetSimRead(s);
    return s.dialAttempts;
  }();
  SendMessage(f.GetHwnd(), WM_COMMAND, frame::kCmdDisconnectAll, 0);
  NetSimState after;
  NetSimRead(after);
  EXPECT_EQ(after.dialAttempts, dialsBefore);
}

TEST_F(Frame, AConnectionJustHungUpShowsUncheckedAndATapOnItDials) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  TestFrame& f = Start();
  f.settleMs = 600000;
  ASSERT_EQ(SendMessage(f.GetHwnd(), frame::kMsgRequest, frame::kDial, reinterpret_cast<LParam>(u"CMNET")), 1);
  ASSERT_TRUE(Active(u"CMNET"));
  ASSERT_EQ(SendMessage(f.GetHwnd(), frame::kMsgRequest, frame::kHangUp, reinterpret_cast<LParam>(u"CMNET")), 1);

  // At once, before the monitor's next pass may have seen it go: the menu
  // shows what a tap does, and the tap does it.
  f.choose = 4608;
  SendMessage(f.GetHwnd(), frame::kMsgTodayMenu, frame::kIconLarge, WM_LBUTTONDOWN);
  ASSERT_EQ(f.tracked.size(), 1u);
  ASSERT_EQ(f.tracked[0].connections.size(), 2u);
  EXPECT_EQ(f.tracked[0].connections[1].text, u"CMNET(&B)");
  EXPECT_FALSE(f.tracked[0].connections[1].checked);
  EXPECT_TRUE(wintest::PumpUntil([] { return SimStatus(u"CMNET") == kConnStatusConnected; }));
}

TEST_F(Frame, TheSettlingEndsWithARefreshOfTheSheet) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  TestFrame& f = Start();
  f.settleMs = 50;
  ASSERT_EQ(SendMessage(f.GetHwnd(), frame::kMsgRequest, frame::kDial, reinterpret_cast<LParam>(u"CMNET")), 1);
  ASSERT_TRUE(Active(u"CMNET"));
  int before = f.refreshes;
  ASSERT_EQ(SendMessage(f.GetHwnd(), frame::kMsgRequest, frame::kHangUp, reinterpret_cast<LParam>(u"CMNET")), 1);
  EXPECT_TRUE(wintest::PumpUntil([&] { return !f.IsReleasing(u"CMNET") && f.refreshes > before; }, 5000));
}

TEST_F(Frame, AHangUpThatCannotBeDoneIsNamedToTheUser) {
  // Dialled outside the program, with no way for it to get a handle (as a
  // host connection without a hang-up command).
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  ASSERT_TRUE(NetSimAddConnection(u"CMWAP"));
  TestFrame& f = Start();
  ASSERT_TRUE(NetSimConnect(u"CMNET", Ip("10.0.0.2"), 4));
  ASSERT_TRUE(NetSimConnect(u"CMWAP", Ip("10.0.0.3"), 5));
  ASSERT_TRUE(Active(u"CMNET"));
  ASSERT_TRUE(Active(u"CMWAP"));
  ASSERT_TRUE(NetSimSetDialFails(u"CMNET", true));
  ASSERT_TRUE(NetSimSetDialFails(u"CMWAP", true));
  std::vector<MessageBoxRequest> boxes;
  SetMessageBoxHookForTest([&](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return IDOK;
  });
  SendMessage(f.GetHwnd(), WM_COMMAND, frame::kCmdDisconnectAll, 0);
  ASSERT_EQ(boxes.size(), 1u) << "one message for all of them";
  EXPECT_EQ(plat::WideToUtf8(boxes[0].text), plat::WideToUtf8(u"无法断开连接！\nCMNET\nCMWAP"));
  EXPECT_EQ(boxes[0].caption, u"Bytrove");
  EXPECT_EQ(boxes[0].Icon(), MB_ICONINFORMATION);
  EXPECT_EQ(SendMessage(f.GetHwnd(), frame::kMsgRequest, frame::kHangUp, reinterpret_cast<LParam>(u"CMNET")), 0);
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(Frame, ThePlanEditorIsCaptionedAsTheProgramsSetting) {
  TestFrame& f = Start();
  std::u16string caption;
  SetDialogHookForTest([&](Dialog& d) {
    caption = GetWindowText(d.GetHwnd());
    d.EndDialog(IDCANCEL);
  });
  SendMessage(f.GetHwnd(), WM_COMMAND, frame::kCmdPlanEditor, 0);
  SetDialogHookForTest({});
  EXPECT_EQ(plat::WideToUtf8(caption), plat::WideToUtf8(u"资费设置 Bytrove"));
}

TEST_F(Frame, ServiceRequests) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  ASSERT_TRUE(NetSimAddConnection(u"CMWAP", nullptr, u"WAP"));
  TestFrame& f = Start();
  Hwnd h = f.GetHwnd();
  HMenu menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 4097, u"全部断开(&A)");
  AppendMenu(menu, MF_STRING, 4352 + 7, u"stale");
  EXPECT_EQ(SendMessage(h, frame::kMsgRequest, frame::kFillPageMenu, reinterpret_cast<LParam>(menu)), 1);
  auto items = Items(menu);
  ASSERT_EQ(items.size(), 3u);  // the stale item went, one item per tracked connection came
  EXPECT_EQ(items[0].id, 4097u);
  EXPECT_EQ(items[1].text, u"CMNET(&B)");
  EXPECT_EQ(items[2].text, u"CMWAP(&C)");
  EXPECT_EQ(items[2].id, 4353u);
  // The same request again replaces rather than adds.
  SendMessage(h, frame::kMsgRequest, frame::kFillPageMenu, reinterpret_cast<LParam>(menu));
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  DestroyMenu(menu);

  EXPECT_EQ(SendMessage(h, frame::kMsgRequest, frame::kDial, reinterpret_cast<LParam>(u"CMNET")), 1);
  EXPECT_EQ(SendMessage(h, frame::kMsgRequest, frame::kDial, reinterpret_cast<LParam>(u"cmnet")), 1);
  EXPECT_EQ(f.DialList().size(), 1u);  // one entry per name, whatever the case
  EXPECT_EQ(SendMessage(h, frame::kMsgRequest, frame::kHangUp, reinterpret_cast<LParam>(u"CMNET")), 1);
  EXPECT_EQ(SendMessage(h, frame::kMsgRequest, frame::kDial, reinterpret_cast<LParam>(u"NOSUCH")), 0);
  EXPECT_EQ(SendMessage(h, frame::kMsgRequest, frame::kShowConnection, reinterpret_cast<LParam>(u"CMNET")), 0);
  EXPECT_EQ(SendMessage(h, frame::kMsgRequest, 9, 0), 0);
  EXPECT_EQ(SendMessage(h, frame::kMsgRequest, frame::kPlaceTitleIcon, 50), 1);
}

TEST_F(Frame, QuitAsksAndNoLeavesEverythingRunning) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  TestFrame& f = Start();
  ASSERT_TRUE(wintest::PumpUntil(TrayIconShown));
  ASSERT_TRUE(TitleIconShown());
  std::vector<MessageBoxRequest> asked;
  int answer = IDNO;
  SetMessageBoxHookForTest([&](const MessageBoxRequest& r) {
    asked.push_back(r);
    return answer;
  });
  Hwnd h = f.GetHwnd();
  SendMessage(h, WM_CLOSE, 0, 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, u"Bytrove");
  EXPECT_EQ(asked[0].text, u"退出Bytrove\n将无法统计到您的上网流量\n确认退出吗？");
  EXPECT_EQ(asked[0].Buttons(), MB_YESNO);
  EXPECT_EQ(asked[0].Icon(), MB_ICONQUESTION);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_TRUE(f.HasTrayIcon());
  ASSERT_NE(f.Model(), nullptr);
  // Still metering.
  ASSERT_TRUE(NetSimConnect(u"CMNET", Ip("10.0.0.2"), 4));
  ASSERT_TRUE(Active(u"CMNET"));

  // "退出程序" reaches the same question; yes ends everything.
  answer = IDYES;
  SendMessage(h, WM_COMMAND, frame::kCmdQuit, 0);
  ASSERT_TRUE(wintest::PumpUntil([&] { return !IsWindow(h); }));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(f.Model(), nullptr);
  EXPECT_FALSE(f.HasTrayIcon());
  EXPECT_FALSE(TodayItemRegistered());
  EXPECT_TRUE(wintest::PumpUntil([] { return !TrayIconShown() && !TitleIconShown(); }));
}

TEST_F(Frame, MonitorRefreshReachesTheFrame) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  TestFrame& f = Start();
  wintest::PumpUntil([] { return false; }, 1500);  // the first passes settle
  int before = f.refreshes;
  ASSERT_TRUE(NetSimConnect(u"CMNET", Ip("10.0.0.2"), 4));
  ASSERT_TRUE(NetSimSetCounters(4, 5000, 700));
  EXPECT_TRUE(wintest::PumpUntil([&] { return f.refreshes > before; }, 5000));
}

}  // namespace

namespace {

// The Today item asks for a publish; the frame's Today link answers the
// window named in lParam.
TEST_F(Frame, TodaySyncIsAnsweredThroughTheTodayLink) {
  TestFrame& f = Start();
  EXPECT_TRUE(TodayItemRegistered());
  WndClass wc;
  if (!GetClassInfo(u"FakeTodayItem", wc)) RegisterClass(WndClass{u"FakeTodayItem", TodayItemProc});
  Hwnd item = CreateWindowEx(0, u"FakeTodayItem", u"item", 0, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
  ASSERT_NE(item, 0u);
  g_todaySyncs = 0;
  PostMessage(f.GetHwnd(), WM_TODAY_SYNC, item, static_cast<LParam>(item));
  EXPECT_TRUE(wintest::PumpUntil([] { return g_todaySyncs == 1; }));
  DestroyWindow(item);
}

}  // namespace

namespace {

// A confirmed settings sheet switches each of the three off and on again.
TEST_F(Frame, AppliedSettingsShowAndHideTheIconsAndTheTodayItem) {
  TestFrame& f = Start();
  ASSERT_TRUE(wintest::PumpUntil([] { return TrayIconShown() && TitleIconShown(); }));
  SettingsRecord settings;
  f.Model()->GetSettings(settings);
  settings.notifyIconVisible = settings.notificationVisible = settings.todayVisible = 0;
  f.ApplySettings(settings);
  EXPECT_FALSE(f.HasTrayIcon());
  EXPECT_TRUE(wintest::PumpUntil([] { return !TrayIconShown() && !TitleIconShown(); }));
  EXPECT_FALSE(TodayItemRegistered());
  EXPECT_EQ(f.Model()->NotifyIconVisible(), 0);

  settings.notifyIconVisible = settings.notificationVisible = settings.todayVisible = 1;
  f.ApplySettings(settings);
  EXPECT_TRUE(wintest::PumpUntil([] { return TrayIconShown() && TitleIconShown(); }));
  EXPECT_TRUE(TodayItemRegistered());
}

}  // namespace

namespace {

std::vector<std::string> g_started;
bool RecordStart(const std::vector<std::string>& argv) {
  g_started = argv;
  return true;
}

void WriteList(const std::string& path, const std::string& items) {
  std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Bytrove>\r\n<Version value=\"1\"/>\r\n"
                      << items << "</Bytrove>\r\n";
}

// The maker's links are 4864 + their id, the user's follow under "个人"
// after the maker's next id; a chosen id opens the link of its list.
TEST_F(Frame, BookmarksInTheTrayMenuOpenTheirLinks) {
  std::string dir = root_->Host() + "/Program Files/Bytrove/";
  WriteList(dir + "Favourite.xml", "<a href=\"http://maker.one/\">One</a><a href=\"http://maker.two/\">Two</a>");
  WriteList(dir + "MyFavourite.xml", "<a href=\"http://mine.example/\">Mine</a>");
  TestFrame& f = Start();
  SetShellExecuteHookForTest(&RecordStart);
  f.choose = frame::kCmdBookmark + 4;  // the maker's next id is 3: the user's first
  SendMessage(f.GetHwnd(), frame::kMsgTodayMenu, 0, WM_LBUTTONDOWN);
  ASSERT_EQ(f.tracked.size(), 1u);
  const auto& top = f.tracked[0].top;
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[1].text, u"书签");
  EXPECT_TRUE(top[1].popup);
  ASSERT_TRUE(wintest::PumpUntil([] { return !g_started.empty(); }));
  EXPECT_EQ(g_started.back(), "http://mine.example/");

  HMenu menu = CreatePopupMenu();
  EXPECT_EQ(SendMessage(f.GetHwnd(), frame::kMsgRequest, frame::kFillBookmarkMenu, reinterpret_cast<LParam>(menu)), 1);
  auto items = Items(menu);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, 4865u);
  EXPECT_EQ(items[1].text, u"Two(&B)");
  EXPECT_EQ(items[2].text, u"个人(&C)");
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 2), 0), 4868u);
  DestroyMenu(menu);
  SetShellExecuteHookForTest(nullptr);

  // Bookmarks switched off: request 4 answers 0 and the menu has no "书签".
  f.Model()->SetFavourite(0, 0);
  menu = CreatePopupMenu();
  EXPECT_EQ(SendMessage(f.GetHwnd(), frame::kMsgRequest, frame::kFillBookmarkMenu, reinterpret_cast<LParam>(menu)), 0);
  DestroyMenu(menu);
  f.choose = 0;
  SendMessage(f.GetHwnd(), frame::kMsgTodayMenu, 0, WM_LBUTTONDOWN);
  EXPECT_EQ(f.tracked.back().top.size(), 2u);
}

}  // namespace
