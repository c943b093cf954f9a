// The About sheet on a display (DISPLAY): its pages, the version, the links
// and the soft keys; its picture for the docs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls/StaticText.h"
#include "platform/controls/TabControl.h"
#include "platform/fs/DeviceFs.h"
#include "platform/shell/ShellExecute.h"
#include "platform/win/Automation.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tests/platform/win/DisplayTest.h"
#include "ui/about/CAboutLinks.h"
#include "ui/about/CAboutSheet.h"
#include "ui/layout/DialogScroll.h"

using namespace plat;

namespace {

// Pixels of a link's blue in an area of the screen.
int BluePixels(Image& shot, const Rect& area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      Color c = ImagePixel(shot, x, y);
      n += BlueOf(c) >= 0xC0 && RedOf(c) < 0x60 && GreenOf(c) < 0x60;
    }
  return n;
}

std::vector<std::string> g_started;
bool Record(const std::vector<std::string>& argv) {
  g_started.push_back(argv.size() > 1 ? argv[1] : "");
  return true;
}

class AboutSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    char pattern[] = "/tmp/bytrove-about-XXXXXX";
    root_ = ::mkdtemp(pattern);
    SetDeviceRootForTest(root_);
    g_started.clear();
    SetShellExecuteHookForTest(&Record);
  }
  void TearDown() override {
    SetShellExecuteHookForTest(nullptr);
    SetDialogHookForTest({});
    if (!root_.empty()) {
      SetDeviceRootForTest("");
      std::string cmd = "rm -rf " + root_;
      [[maybe_unused]] int rc = std::system(cmd.c_str());
    }
  }
  static void Tap(Hwnd control) {
    SendMessage(control, WM_LBUTTONDOWN, 0, MakeLParam(2, 2));
    SendMessage(control, WM_LBUTTONUP, 0, MakeLParam(2, 2));
  }
  std::string root_;
};

TEST(AboutLinks, TargetsKeepTheirPrefixAndFitTheBuffer) {
  EXPECT_EQ(CAboutLinks::Target(kMailPrefix, u"support@bytrove.example"), u"MailTo:support@bytrove.example");
  EXPECT_EQ(CAboutLinks::Target(kWebPrefix, u"bbs.bytrove.example"), u"http://bbs.bytrove.example");
  const std::u16string longHost(200, u'a');
  const std::u16string cut = CAboutLinks::Target(kWebPrefix, longHost);
  EXPECT_EQ(cut.size(), 99u);
  EXPECT_EQ(cut, u"http://" + std::u16string(92, u'a'));
}

TEST_F(AboutSheet, FourPagesVersionLinksAndSoftKeys) {
  std::unique_ptr<Image> shot;
  CAboutSheet sheet;
  SetDialogHookForTest([&](Dialog& d) {
    auto& s = static_cast<PropertySheet&>(d);
    wintest::PumpUntil([&] { return sheet.MainPage().WasShown(); });
    EXPECT_EQ(GetWindowText(s.GetHwnd()), u"关于 Bytrove");
    ASSERT_EQ(s.GetPageCount(), 4);
    const char16_t* captions[] = {u"关于", u"联系", u"更新", u"反馈"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.GetTabControl()->GetItemText(i), captions[i]);

    CAboutMain& main = sheet.MainPage();
    EXPECT_EQ(GetWindowText(main.GetDlgItem(CAboutMain::kIdVersion)), u"版本 3.03 BETA1");
    // Drawn: the version's text, and the web address in blue.
    Rect version, link;
    GetWindowRect(main.GetDlgItem(CAboutMain::kIdVersion), version);
    GetWindowRect(main.GetDlgItem(CAboutMain::kIdWebSite), link);
    shot = wintest::CaptureWhen([&](Image& picture) {
      return wintest::InkPixels(picture, version) > 30 && BluePixels(picture, link) > 30;
    });
    ASSERT_TRUE(shot);
    EXPECT_GT(wintest::InkPixels(*shot, version), 30) << "the version";
    EXPECT_GT(BluePixels(*shot, link), 30) << "the web address";
    // The web address opens the browser.
    Tap(main.GetDlgItem(CAboutMain::kIdWebSite));
    EXPECT_EQ(g_started, (std::vector<std::string>{"http://www.bytrove.example"}));

    ASSERT_TRUE(s.SetActivePage(1));
    CAboutContect& contact = sheet.ContactPage();
    Tap(contact.GetDlgItem(CAboutContect::kIdForum));
    Tap(contact.GetDlgItem(CAboutContect::kIdHome));
    // The e-mail link opens the mail program with the address.
    setenv("BYTROVE_MAIL", "mail-program", 1);
    Tap(contact.GetDlgItem(CAboutContect::kIdMail));
    unsetenv("BYTROVE_MAIL");
    EXPECT_EQ(g_started, (std::vector<std::string>{"http://www.bytrove.example", "http://bbs.bytrove.example",
                                                   "http://soft.bytrove.example",
                                                   "mailto:support@bytrove.example"}));

    // The update and feedback pages open with their first texts.
    ASSERT_TRUE(s.SetActivePage(2));
    EXPECT_EQ(GetWindowText(sheet.UpdatePage().GetDlgItem(CAboutCheckNew::kIdVersion)), u"新版本版本号为：未知");
    ASSERT_TRUE(s.SetActivePage(3));
    EXPECT_EQ(GetWindowText(sheet.FeedbackPage().GetDlgItem(CAboutFeedback::kIdName)), u"Bytrove用户");

    // "确定" ends the sheet with OK.
    SendMessage(sheet.FeedbackPage().GetHwnd(), WM_COMMAND, MakeWParam(8265, 0), 0);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), 240);
  EXPECT_EQ(shot->Height(), 320);
  if (const char* dir = std::getenv("BYTROVE_DOCS_DIR")) SavePng(*shot, std::string(dir) + "/about.png");
}

// Whether a control lies wholly inside its page's client area.
bool InView(Hwnd page, Hwnd control) {
  Rect r, c;
  GetWindowRect(control, r);
  Point tl{r.left, r.top}, br{r.right, r.bottom};
  ScreenToClient(page, tl);
  ScreenToClient(page, br);
  GetClientRect(page, c);
  return tl.y >= 0 && br.y <= c.bottom;
}

Hwnd BarOf(Hwnd page) {
  for (Hwnd h : GetChildWindows(page))
    if (IsDialogScrollBar(h)) return h;
  return 0;
}

// On a 320 x 240 screen the About page is taller than the room for it: its
// bar shows, and the last link is reached by keys and by the bar.
TEST_F(AboutSheet, TallPageReachesItsLastLinkByKeysAndByTheBar) {
  setenv("BYTROVE_SCREEN", "320x240", 1);
  CAboutSheet sheet;
  bool tall = false, hiddenAtFirst = false, byKeys = false, backUp = false, byBar = false;
  std::unique_ptr<Image> shot;
  SetDialogHookForTest([&](Dialog&) {
    wintest::PumpUntil([&] { return sheet.MainPage().WasShown(); });
    wintest::PumpUntil([] { return false; }, 150);
    CAboutMain& main = sheet.MainPage();
    Hwnd page = main.GetHwnd(), link = main.GetDlgItem(CAboutMain::kIdWebSite);
    Hwnd bar = BarOf(page);
    tall = GetDialogScroll(page).HasRange() && bar != 0;
    if (!tall) return;
    hiddenAtFirst = !InView(page, link) || GetFocus() == link;
    // By keys: Down until the link has the focus; it is scrolled into view.
    SetFocus(page);
    for (int k = 0; k < 4 && GetFocus() != link; ++k) {
      SendKey(VK_DOWN);
      wintest::PumpUntil([] { return false; }, 100);
    }
    byKeys = GetFocus() == link && InView(page, link);
    wintest::PumpUntil([] { return false; }, 300);
    shot = CaptureScreen(0);
    // Back to the top by a tap above the thumb, then down by dragging it.
    Rect b;
    GetWindowRect(bar, b);
    for (int k = 0; k < 4; ++k) SendTap({(b.left + b.right) / 2, b.top + 2});
    wintest::PumpUntil([] { return false; }, 150);
    backUp = GetDialogScroll(page).pos == GetDialogScroll(page).min;
    SendPress({(b.left + b.right) / 2, b.top + 4});
    SendRelease({(b.left + b.right) / 2, b.bottom + 30});
    wintest::PumpUntil([] { return false; }, 150);
    byBar = InView(page, link);
    SendMessage(page, WM_COMMAND, MakeWParam(8272, 0), 0);
  });
  sheet.DoModal();
  unsetenv("BYTROVE_SCREEN");
  EXPECT_TRUE(tall);
  EXPECT_TRUE(hiddenAtFirst);
  EXPECT_TRUE(byKeys);
  EXPECT_TRUE(backUp);
  EXPECT_TRUE(byBar);
  if (const char* dir = std::getenv("BYTROVE_DOCS_DIR"); dir && shot) SavePng(*shot, std::string(dir) + "/about-320x240.png");
}

// Controls the pages make in code are scaled on a 192-dpi screen as those
// of the layout tables are.
TEST_F(AboutSheet, ControlsMadeInCodeDoubleAt192Dpi) {
  setenv("BYTROVE_SCREEN", "480x640", 1);
  CAboutSheet sheet;
  int logo = 0, suggestion = 0;
  SetDialogHookForTest([&](Dialog& d) {
    auto& s = static_cast<PropertySheet&>(d);
    wintest::PumpUntil([&] { return sheet.MainPage().WasShown(); });
    Rect r;
    GetWindowRect(sheet.MainPage().GetDlgItem(CAboutMain::kIdLogo), r);
    logo = r.Height();
    ASSERT_TRUE(s.SetActivePage(3));
    GetWindowRect(sheet.FeedbackPage().GetDlgItem(CAboutFeedback::kIdSuggestion), r);
    suggestion = r.Height();
    SendMessage(sheet.FeedbackPage().GetHwnd(), WM_COMMAND, MakeWParam(8272, 0), 0);
  });
  sheet.DoModal();
  unsetenv("BYTROVE_SCREEN");
  EXPECT_EQ(logo, 128);
  EXPECT_EQ(suggestion, 220);
}

TEST_F(AboutSheet, CancelSoftKeyEndsTheSheetFromAnyPage) {
  SetDialogHookForTest([&](Dialog& d) {
    auto& s = static_cast<PropertySheet&>(d);
    ASSERT_TRUE(s.SetActivePage(1));
    SendMessage(s.GetActivePage()->GetHwnd(), WM_COMMAND, MakeWParam(8272, 0), 0);
  });
  EXPECT_EQ(ShowAboutSheet(0), IDCANCEL);
}

}  // namespace
