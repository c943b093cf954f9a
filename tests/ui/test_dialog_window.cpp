// The layout and the controls on a real display: a dialog laid out from its
// anchor table at both screen widths, scrolled by its bar and by the keys,
// and the controls' pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include <unistd.h>

#include "platform/win/Automation.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"
#include "tests/platform/win/DisplayTest.h"
#include "ui/controls/CVelCETitleBar.h"
#include "ui/controls/CVelCeEdit.h"
#include "ui/controls/CVelProgressCtrl.h"
#include "ui/controls/CVelSplitBar.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogScroll.h"
#include "ui/layout/DialogTables.h"
#include "ui/controls/Gradient.h"

using namespace plat;

namespace {

// A feedback-like page: title, progress, short edit and a long one, a
// button-sized separator at the right.
class CTestDialog : public WindowObject {
 public:
  bool Open(int w, int h) {
    if (!Create(0, {}, u"布局", WS_VISIBLE, {0, 30, w, 30 + h}, 0, 0)) return false;
    Hwnd me = GetHwnd();
    title.CreateControl(me, 8212, {0, 0, 50, 22}, WS_VISIBLE | kSsLeft, u"意见反馈");
    progress.CreateControl(me, 8292, {0, 0, 50, 20}, WS_VISIBLE);
    progress.SetPos(62, u"62%", false);
    name.CreateControl(me, 8293, {0, 0, 70, 22}, WS_VISIBLE, u"姓名");
    mail.CreateControl(me, 8294, {0, 0, 50, 22}, WS_VISIBLE, u"user@example.com");
    split.CreateControl(me, 8291, {0, 0, 60, 4}, WS_VISIBLE | kSsCenter);
    body.CreateControl(me, 8295, {0, 0, 50, 120}, WS_VISIBLE, u"流量统计很好用");
    Relayout();
    return true;
  }
  void Relayout() { LayoutDialog(kLayoutAboutFeedback, 0, GetHwnd()); }
  Rect Place(int id) {
    Rect r;
    Hwnd c = GetDlgItem(GetHwnd(), id);
    GetWindowRect(c, r);
    Point tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(GetHwnd(), tl);
    ScreenToClient(GetHwnd(), br);
    return {tl.x, tl.y, br.x, br.y};
  }
  LResult HandleMessage(std::uint32_t m, WParam w, LParam l) override {
    if (m == kMsgVScroll) {
      HandleVScroll(LowWord(w), HighWord(w), GetHwnd());
      return 0;
    }
    return WindowObject::HandleMessage(m, w, l);
  }
  CVelCETitleBar title;
  CVelProgressCtrl progress;
  CVelCeEdit name, mail, body;
  CVelSplitBar split;

 protected:
  void OnSize(int, int) override {
    if (title.GetHwnd()) Relayout();
  }
  void OnPaint(Painter& p, const Rect&) override { PaintDialogScrollBar(GetHwnd(), p); }
};

class DialogWindow : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_DISPLAY(); }
};

}  // namespace

TEST_F(DialogWindow, ControlsAreArrangedAtBothScreenWidths) {
  for (int w : {240, 480}) {
    CTestDialog d;
    ASSERT_TRUE(d.Open(w, 260));
    EXPECT_EQ(d.Place(8212), (Rect{6, 6, w - 6, 28}));
    EXPECT_EQ(d.Place(8292), (Rect{6, 34, w - 6, 54}));
    EXPECT_EQ(d.Place(8293), (Rect{6, 60, 76, 82}));
    EXPECT_EQ(d.Place(8294), (Rect{82, 60, w - 6, 82}));
    EXPECT_EQ(d.Place(8291), (Rect{w - 66, 88, w - 6, 92}));
    EXPECT_EQ(d.Place(8295), (Rect{6, 88, w - 72, 208}));
    EXPECT_FALSE(GetDialogScroll(d.GetHwnd()).HasRange());
  }
}

TEST_F(DialogWindow, ShortDialogScrollsByBarAndByKeys) {
  CTestDialog d;
  ASSERT_TRUE(d.Open(240, 150));
  ScrollState bar = GetDialogScroll(d.GetHwnd());
  ASSERT_TRUE(bar.HasRange());
  EXPECT_EQ(bar.max, 214);
  EXPECT_EQ(bar.page, 150);
  // The bar narrows the client area for the second arrangement.
  EXPECT_EQ(d.Place(8212).right, 240 - DialogScrollBarWidth() - 6);

  SendMessage(d.GetHwnd(), kMsgVScroll, MakeWParam(kSbPageDown, 0), 0);
  EXPECT_EQ(GetDialogScroll(d.GetHwnd()).pos, 64);
  EXPECT_EQ(d.Place(8212).top, 6 - 63);
  SendMessage(d.GetHwnd(), kMsgVScroll, MakeWParam(kSbTop, 0), 0);
  EXPECT_EQ(d.Place(8212).top, 6);

  // Focus on the separator (the last control but one); Down moves to the
  // body, which ends below the page and is scrolled fully into view.
  SetFocus(d.split.GetHwnd());
  Msg down{d.split.GetHwnd(), WM_KEYDOWN, VK_DOWN, 0, 0, {}};
  EXPECT_TRUE(HandleNavigationKey(kLayoutAboutFeedback, down, d.GetHwnd()));
  EXPECT_EQ(GetFocus(), d.body.GetHwnd());
  EXPECT_EQ(d.Place(8295).bottom, 150);
  // A key of another window is not the dialog's business.
  Msg elsewhere = down;
  elsewhere.hwnd = 0;
  EXPECT_FALSE(HandleNavigationKey(kLayoutAboutFeedback, elsewhere, d.GetHwnd()));
}

TEST_F(DialogWindow, ControlsPaintGradientBarsAndText) {
  CTestDialog d;
  ASSERT_TRUE(d.Open(240, 260));
  d.progress.SetPos(150, u"", true);
  Rect t = d.Place(8212), s = d.Place(8291), p = d.Place(8292);
  // Once every control has painted.
  auto shot = wintest::CaptureWhen(
      [&](Image& picture) {
        return ImagePixel(picture, t.left, t.bottom - 1) == Rgb(0, 0, 255) &&
               ImagePixel(picture, s.left + 30, s.top) == Rgb(0, 0, 255) &&
               ImagePixel(picture, p.right - 2, p.top + 5) == Color{0xF6E7C5};
      },
      d.GetHwnd());
  ASSERT_TRUE(shot);
  // Title: white, its bottom row a gradient from blue at the left.
  EXPECT_EQ(ImagePixel(*shot, t.left, t.bottom - 1), Rgb(0, 0, 255));
  EXPECT_EQ(ImagePixel(*shot, t.right - 2, t.top + 1), Rgb(255, 255, 255));
  // Centred separator 60 wide: blue at the middle, lighter at both ends.
  EXPECT_EQ(ImagePixel(*shot, s.left + 30, s.top), Rgb(0, 0, 255));
  EXPECT_EQ(ImagePixel(*shot, s.left + 29, s.top), Rgb(0, 0, 255));
  EXPECT_EQ(ImagePixel(*shot, s.left, s.top), Rgb(247, 247, 255));
  // Progress at 150: black border, the bar fills the inside.
  EXPECT_EQ(ImagePixel(*shot, p.left, p.top), Rgb(0, 0, 0));
  EXPECT_EQ(ImagePixel(*shot, p.right - 2, p.top + 5), Color{0xF6E7C5});
  d.progress.SetPos(-5, u"", true);
  shot = wintest::CaptureWhen(
      [&](Image& s) { return ImagePixel(s, p.left + 1, p.top + 5) == Rgb(255, 255, 255); }, d.GetHwnd());
  ASSERT_TRUE(shot);
  EXPECT_EQ(ImagePixel(*shot, p.left + 1, p.top + 5), Rgb(255, 255, 255));
  EXPECT_EQ(d.progress.GetPos(), 0);
}

TEST_F(DialogWindow, EditMenuCopiesTheSelectionAndPastesIt) {
  CTestDialog d;
  ASSERT_TRUE(d.Open(240, 260));
  Hwnd edit = d.mail.GetHwnd();
  SendMessage(edit, kEmSetSel, 0, 4);
  // The menu opens at the press and a tap outside dismisses it untouched.
  Rect placed;
  std::thread finger([&] {
    Hwnd menu = 0;
    // The menu takes the focus once it holds the pointer.
    for (int i = 0; i < 500 && !((menu = FindWindow(u"BytroveMenu", u"")) && GetFocus() == menu); ++i) usleep(10000);
    GetWindowRect(menu, placed);
    SendTap({placed.right + 10, placed.bottom + 10});
  });
  EXPECT_EQ(d.mail.ShowEditMenu({5, 5}), 0);
  finger.join();
  Rect edit_rect;
  GetWindowRect(edit, edit_rect);
  EXPECT_EQ(placed.left, edit_rect.left + 5);
  EXPECT_EQ(placed.top, edit_rect.top + 5);
  EXPECT_EQ(GetWindowText(edit), u"user@example.com");
  d.mail.RunCommand(kEditCopy);
  std::u16string clip;
  ASSERT_TRUE(GetClipboardText(clip));
  EXPECT_EQ(clip, u"user");
  SendMessage(edit, kEmSetSel, 16, 16);
  d.mail.RunCommand(kEditPaste);
  EXPECT_EQ(GetWindowText(edit), u"user@example.comuser");
  d.mail.RunCommand(kEditUndo);
  EXPECT_EQ(GetWindowText(edit), u"user@example.com");
}

// The picture is saved where BYTROVE_UI_SHOT says; without it the test
// still runs and looks at the title's gradient.
TEST_F(DialogWindow, ScreenshotOfALaidOutDialog) {
  CTestDialog d;
  ASSERT_TRUE(d.Open(240, 260));
  SetFocus(d.mail.GetHwnd());
  SendMessage(d.mail.GetHwnd(), kEmSetSel, 0, 4);
  const Rect t = d.Place(8212);
  std::unique_ptr<Image> shot;
  EXPECT_TRUE(wintest::PumpUntil([&] {
    shot = CaptureScreen(d.GetHwnd());
    return shot && ImagePixel(*shot, t.left, t.bottom - 1) == Rgb(0, 0, 255);
  })) << "the title's blue underline";
  ASSERT_TRUE(shot);
  if (const char* path = std::getenv("BYTROVE_UI_SHOT")) {
    EXPECT_TRUE(SavePng(*shot, path));
  }
}
