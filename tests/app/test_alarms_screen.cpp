// Alarms, the forecast and the plan comparison through the real frame on
// the device shell: a plan past its 80 % alarm gives one bubble under the
// title bar, a tap on it opens the plan's page with its forecast, and the
// page's menu compares the plans. Pictures go to BYTROVE_DOCS_DIR when set
// (alarm-bubble.png, plan-forecast.png, plan-compare.png). Needs a DISPLAY.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/CBytrove.h"
#include "app/CMainWindowIds.h"
#include "app/CMainWindowResolution.h"
#include "app/CMainWindowSheet.h"
#include "app/FrameIds.h"
#include "history/BillingPeriod.h"
#include "history/CHistoryFile.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Time.h"
#include "platform/controls/Dialog.h"
#include "platform/net/NetSim.h"
#include "platform/shell/Notification.h"
#include "platform/win/Automation.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tariff/CResolutionCompare.h"
#include "tariff/PlanStore.h"
#include "tariff/UnitCode.h"
#include "tests/app/AppTest.h"
#include "tests/platform/win/DisplayTest.h"

using namespace plat;
using wintest::PumpUntil;

namespace {

constexpr std::uint32_t kMB = 1024 * 1024;

void SaveDoc(const char* name) {
  const char* dir = std::getenv("BYTROVE_DOCS_DIR");
  if (!dir) return;
  std::unique_ptr<Image> shot = CaptureScreen(0);
  if (shot) SavePng(*shot, std::string(dir) + "/" + name);
}

TariffPlan Plan(const char16_t* name, std::int32_t freeMb, std::int32_t fee, std::int32_t alarm) {
  TariffPlan p;
  SetPlanText(p.name, name);
  SetPlanText(p.Connection[0], u"CMNET");
  p.FreeFlow = freeMb;
  p.FreeFlowR = kUnitMB;
  p.FreeMoney = fee;
  p.FreeMoneyR = kUnitYuan;
  p.OverBy = kOverByFlow;
  p.OverFlow = 1;
  p.OverFlowR = kUnitMB;
  p.OverFlowCost = 30;
  p.OverFlowCostR = kUnitFen;
  p.CountDay = 1;
  p.AlermFlow = alarm;
  return p;
}

class AlarmScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    APP_REQUIRE_DISPLAY();
    root_ = std::make_unique<apptest::DeviceRoot>();
    shell_ = apptest::StartShell();
    ASSERT_GT(shell_, 0) << "the device shell did not come up";
    ASSERT_TRUE(apptest::WaitFor([] { return SHNotificationAvailable(); })) << "the shell shows no bubbles";
    ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  }
  void TearDown() override {
    SetDialogHookForTest({});
    frame_.reset();
    apptest::Stop(shell_);
    root_.reset();
  }
  // Sessions go into the file before the program starts, as a previous run
  // would have left them.
  static void Commit(std::int64_t start, std::uint32_t received) {
    CHistoryFile f;
    f.SetPath(u"\\Program Files\\Bytrove\\WorkDir\\CMNET.hst");
    HistoryRecord r;
    r.start = start;
    r.received = received;
    r.online = 600;
    ASSERT_EQ(f.WriteCurrent(r), 1);
    ASSERT_EQ(f.CommitCurrent(), 1);
  }
  void StartFrame() {
    CBytrove::Options options;
    options.commandLine = u"-minize";
    options.programDir = apptest::kProgramDir;
    options.quitWithFrame = false;
    frame_ = std::make_unique<CBytrove>(options);
    ASSERT_TRUE(frame_->CreateFrame());
  }

  std::unique_ptr<apptest::DeviceRoot> root_;
  pid_t shell_ = -1;
  std::unique_ptr<CBytrove> frame_;
};

TEST_F(AlarmScreen, OneBubbleOpensThePlanPageWhoseMenuComparesThePlans) {
  const std::int64_t now = Now();
  std::int64_t start = 0, end = 0;
  ASSERT_TRUE(BillingPeriodOf(now, 1, start, end));
  {
    CDataCenter seed(apptest::kProgramDir, 0);  // makes the work folder and CMNET's file
    seed.AddConnection(u"CMNET");
    seed.Lock();
    ASSERT_EQ(seed.Plans()->Add(Plan(u"月包", 100, 20, 80)), 1);
    ASSERT_EQ(seed.Plans()->Add(Plan(u"大包", 1024, 50, 0)), 1);
    seed.Unlock();
  }
  Commit(start - 2 * 24 * 3600, 120 * kMB);          // the last period
  Commit(std::max(start, now - 3600), 85 * kMB);     // this one: past 80 of 100 MB
  StartFrame();

  // The monitor's change message lets the frame look at the alarms.
  PostMessage(frame_->GetHwnd(), frame::kMsgModelChanged, 0, 0);
  Hwnd bubble = 0;
  ASSERT_TRUE(PumpUntil([&] {
    bubble = FindWindow(bubble::kHostClass, u"");
    return bubble && IsWindowVisible(bubble);
  }, 5000));
  EXPECT_EQ(GetWindowText(bubble), u"Bytrove 提醒");
  Rect r;
  GetWindowRect(bubble, r);
  EXPECT_GE(r.top, TitleBarHeight());  // under the title bar, not over it
  PumpUntil([] { return false; }, 300);
  SaveDoc("alarm-bubble.png");

  // Looked at again, nothing new: the warning is given once.
  PostMessage(frame_->GetHwnd(), frame::kMsgModelChanged, 0, 0);
  PumpUntil([] { return false; }, 200);

  // A tap opens the plan's page.
  ASSERT_TRUE(SendTap({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  CMainWindowSheet& sheet = frame_->MainSheet();
  ASSERT_TRUE(PumpUntil([&] {
    CMainWindowBase* page = sheet.GetHwnd() && IsWindowVisible(sheet.GetHwnd()) ? sheet.GetActiveMainPage() : nullptr;
    return page && page->Item().type == 2 && page->Item().id == u"月包";
  }, 5000));
  EXPECT_FALSE(IsWindowVisible(bubble));
  auto* page = dynamic_cast<CMainWindowResolution*>(sheet.GetActiveMainPage());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return GetWindowText(page->GetDlgItem(mainwnd::kPlanForecast)).starts_with(u"预计本月："); }));
  EXPECT_NE(GetWindowText(page->GetDlgItem(mainwnd::kPlanForecast)).find(u"每日可用："), std::u16string::npos);
  PumpUntil([] { return false; }, 300);
  SaveDoc("plan-forecast.png");

  // "资费比较" of the page's menu: both plans on this plan's traffic.
  EXPECT_EQ(GetMenuString(page->MainMenu(), 0, MF_BYPOSITION), u"资费比较");
  std::vector<PlanCostRow> rows;
  SetDialogHookForTest([&](Dialog& d) {
    auto* compare = dynamic_cast<CResolutionCompare*>(&d);
    if (!compare) {
      d.EndDialog(IDCANCEL);
      return;
    }
    rows = compare->Rows();
    PumpUntil([] { return false; }, 300);
    UpdateWindow(d.GetHwnd());
    SaveDoc("plan-compare.png");
    d.EndDialog(IDOK);
  });
  SendMessage(page->GetHwnd(), WM_COMMAND, mainwnd::kCmdPlanCompare, 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, u"月包");
  EXPECT_NEAR(rows[0].soFar, 20, 1e-9);              // 85 of 100 MB: the fee
  EXPECT_NEAR(rows[0].lastPeriod, 20 + 20 * 0.3, 1e-9);  // 20 MB over at 3 角 each
  EXPECT_EQ(rows[1].name, u"大包");
  EXPECT_NEAR(rows[1].lastPeriod, 50, 1e-9);
}

}  // namespace
