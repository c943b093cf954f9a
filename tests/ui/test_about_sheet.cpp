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
#include "platform/win/Message.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tests/platform/win/DisplayTest.h"
#include "ui/CAboutLinks.h"
#include "ui/CAboutSheet.h"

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
    EXPECT_EQ(g_started, (std::vector<std::string>{"http://www.bytrove.example", "http://bbs.bytrove.example",
                                                   "http://soft.bytrove.example"}));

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

TEST_F(AboutSheet, CancelSoftKeyEndsTheSheetFromAnyPage) {
  SetDialogHookForTest([&](Dialog& d) {
    auto& s = static_cast<PropertySheet&>(d);
    ASSERT_TRUE(s.SetActivePage(1));
    SendMessage(s.GetActivePage()->GetHwnd(), WM_COMMAND, MakeWParam(8272, 0), 0);
  });
  EXPECT_EQ(ShowAboutSheet(0), IDCANCEL);
}

}  // namespace
