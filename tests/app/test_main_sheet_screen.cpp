// The main sheet on the device shell's screen: taps on the links of the
// plan page's connection list, and the picture of a connection page with
// live figures (docs/main-sheet.png when BYTROVE_DOCS_DIR is set). Needs a
// DISPLAY.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/CBytrove.h"
#include "app/CMainWindowIds.h"
#include "app/CMainWindowResolution.h"
#include "app/CMainWindowSheet.h"
#include "app/FrameIds.h"
#include "monitor/CDataCenter.h"
#include "platform/net/NetBackendStore.h"
#include "platform/net/NetSim.h"
#include "platform/win/Automation.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tariff/PlanStore.h"
#include "tests/app/AppTest.h"
#include "tests/platform/win/DisplayTest.h"

using namespace plat;
using wintest::PumpUntil;

namespace {

// Inherits CBytrove's constructors and adds no members; the fixture builds and owns its frame
// through this type.
class SheetFrame : public CBytrove {
 public:
  using CBytrove::CBytrove;

 protected:
};

// Each test gets a fresh device root, a running device shell, two simulated connections named
// CMNET and CMWAP, and a created frame. TearDown takes these down in the reverse order.
class MainSheetScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    APP_REQUIRE_DISPLAY();
    root_ = std::make_unique<apptest::DeviceRoot>();
    shell_ = apptest::StartShell();
    ASSERT_GT(shell_, 0) << "the device shell did not come up";
    // Both connections are registered before the frame is created, so the frame is built with them
    // already present.
    for (const char16_t* name : {u"CMNET", u"CMWAP"}) ASSERT_TRUE(NetSimAddConnection(name));
    CBytrove::Options options;
    options.commandLine = u"-minize";
    options.programDir = apptest::kProgramDir;
    options.quitWithFrame = false;
    frame_ = std::make_unique<SheetFrame>(options);
    ASSERT_TRUE(frame_->CreateFrame());
  }
  void TearDown() override {
    // The frame goes first, while the shell and the device root it was created against still
    // exist.
    frame_.reset();
    apptest::Stop(shell_);
    root_.reset();
  }
  // Stores the page list in the model, then sends kCmdShowSheet synchronously. It pumps messages
  // for the full 200 because the predicate never holds, so the sheet can build its pages before it
  // is returned.
  CMainWindowSheet& Show(const MainShowList& pages) {
    frame_->Model()->SetMainShow(pages);
    SendMessage(frame_->GetHwnd(), WM_COMMAND, frame::kCmdShowSheet, 0);
    PumpUntil([] { return false; }, 200);
    return frame_->MainSheet();
  }
  Point ScreenPoint(Hwnd hwnd, const Rect& r) {
    // Integer centre of the rectangle in client coordinates. For example, left 10 and right 31
    // give x 20. It is then moved to screen coordinates, because the press, release and tap
    // helpers take screen points.
    Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(hwnd, p);
    return p;
  }

  std::unique_ptr<apptest::DeviceRoot> root_;
  pid_t shell_ = -1;
  std::unique_ptr<SheetFrame> frame_;
};

TEST_F(MainSheetScreen, TapsOnTheListLinksDialOrShowTheConnection) {
  TariffPlan plan;
  SetPlanText(plan.name, u"套餐");
  SetPlanText(plan.Connection[0], u"CMWAP");
  SetPlanText(plan.Connection[1], u"CMNET");
  plan.CountDay = 1;
  // The plan list is changed only while the model is locked.
  frame_->Model()->Lock();
  frame_->Model()->Plans()->Add(plan);
  frame_->Model()->Unlock();
  // Shows a single page of type 2 for the plan, and this page holds the connection list.
  CMainWindowSheet& sheet = Show({{2, u"套餐", u"套餐"}});
  auto* page = dynamic_cast<CMainWindowResolution*>(sheet.GetActiveMainPage());
  ASSERT_NE(page, nullptr);
  CConnListBox& list = page->ConnList();
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(list.GetHwnd()); }));

  ConnLinkRects links;
  // Row 0 is CMWAP, the plan's first connection. Each row's rectangles locate its dial and view
  // links.
  ASSERT_TRUE(list.GetRowLinks(0, links));
  // A press on "连接" released on "查看" is no tap on either.
  ASSERT_TRUE(SendPress(ScreenPoint(list.GetHwnd(), links.dial)));
  ASSERT_TRUE(SendRelease(ScreenPoint(list.GetHwnd(), links.view)));
  // Gives any tap a chance to be handled before checking that nothing was dialled and the page did
  // not change.
  PumpUntil([] { return false; }, 300);
  NetSimState s;
  NetSimRead(s);
  EXPECT_EQ(s.dialAttempts, 0u);
  EXPECT_EQ(sheet.GetActiveMainPage(), page);

  // "连接" of the first row dials CMWAP.
  ASSERT_TRUE(SendTap(ScreenPoint(list.GetHwnd(), links.dial)));
  // Dialling succeeds only once the simulator reports CMWAP as connected.
  ASSERT_TRUE(PumpUntil([] {
    NetSimState st;
    NetSimRead(st);
    NetSimConnection* c = st.FindConnection(u"CMWAP");
    return c && c->status == kConnStatusConnected;
  }));

  // "查看" of the second row brings CMNET's page in place of the plan page.
  ASSERT_TRUE(list.GetRowLinks(1, links));
  ASSERT_TRUE(SendTap(ScreenPoint(list.GetHwnd(), links.view)));
  ASSERT_TRUE(PumpUntil([&] {
    CMainWindowBase* active = sheet.GetActiveMainPage();
    return active && active->Item().type == 1;
  }));
  EXPECT_EQ(sheet.GetActiveMainPage()->Item().id, u"CMNET");
  // The connection page replaces the plan page instead of being added beside it.
  EXPECT_EQ(sheet.GetPageCount(), 1);
}

TEST_F(MainSheetScreen, ConnectionPageWithLiveFigures) {
  std::uint32_t address = 0;
  NetParseIpv4("10.64.3.18", address);
  ASSERT_TRUE(NetSimConnect(u"CMNET", address, 4));
  // The counters are 3,555,328 bytes (3 MiB plus 400 KiB) and 524,288 bytes. The rates are 6144
  // and 1024.
  ASSERT_TRUE(NetSimSetCounters(4, 3 * 1024 * 1024 + 400 * 1024, 512 * 1024));
  ASSERT_TRUE(NetSimSetRate(4, 6 * 1024, 1024));
  CMainWindowSheet& sheet = Show({{1, u"CMNET", u"CMNET"}, {1, u"CMWAP", u"CMWAP"}});
  CMainWindowBase* page = sheet.GetActiveMainPage();
  ASSERT_NE(page, nullptr);
  // The dial button reads "挂断连接" once the page sees CMNET up. Waiting up to 5000 allows for the
  // page's refresh passes.
  ASSERT_TRUE(PumpUntil([&] { return GetWindowText(page->GetDlgItem(mainwnd::kDialButton)) == u"挂断连接"; }, 5000));
  PumpUntil([] { return false; }, 2500);  // a few passes, so the speed shows

  // The sheet fills the screen below the shell's title bar.
  Rect r, work = GetWorkArea();
  GetWindowRect(sheet.GetHwnd(), r);
  EXPECT_EQ(r.top, work.top);
  EXPECT_EQ(r.Width(), work.Width());
  // Every control of the page lies inside it.
  Rect pageRect;
  GetWindowRect(page->GetHwnd(), pageRect);
  // Only the horizontal extent of each control is checked against the page.
  for (int id : {mainwnd::kTitle, mainwnd::kCurrentFigures, mainwnd::kAddress, mainwnd::kDialButton,
                 mainwnd::kMonthFigures}) {
    Rect c;
    GetWindowRect(page->GetDlgItem(id), c);
    EXPECT_GE(c.left, pageRect.left) << id;
    EXPECT_LE(c.right, pageRect.right) << id;
  }

  std::unique_ptr<Image> shot = CaptureScreen(0);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->Width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(shot->Height(), GetSystemMetrics(SM_CYSCREEN));
  // The screenshot is saved only when BYTROVE_DOCS_DIR names a directory.
  if (const char* dir = std::getenv("BYTROVE_DOCS_DIR")) SavePng(*shot, std::string(dir) + "/main-sheet.png");
}

}  // namespace
