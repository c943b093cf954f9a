// Painting checked on screen: filled rectangles, the erase, double
// buffering with an off-screen surface, and text measurement.
#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "tests/platform/win/DisplayTest.h"

using namespace plat;

namespace {

// Bumped by PaintProc once per finished WM_PAINT and reset in SetUp; Show waits for it to pass
// zero, and the repaint check compares it with an earlier value.
int g_paints = 0;
// Read by PaintProc on every paint, so each test sets it before Show to pick what the window
// draws.
bool g_paintFromBuffer = false;

LResult PaintProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  if (msg == WM_PAINT) {
    PaintStruct ps;
    Painter* p = BeginPaint(hwnd, ps);
    if (g_paintFromBuffer) {
      // A 40x40 blue surface with one yellow pixel at (3,3) is copied whole to (50,10), so the
      // screen shows yellow at (53,13), blue from (50,10) to (89,49) and the class background from
      // x=90.
      MemorySurface mem(40, 40);
      mem.GetPainter().FillRect({0, 0, 40, 40}, Rgb(0, 0, 255));
      mem.GetPainter().SetPixel(3, 3, Rgb(255, 255, 0));
      p->Blit(50, 10, 40, 40, mem.GetPainter(), 0, 0);
    } else {
      // The right and bottom edges are exclusive: {0,0,20,10} fills x 0..19 and y 0..9, which is
      // why the test expects red at (19,9) and background at (20,9).
      p->FillRect({0, 0, 20, 10}, Rgb(255, 0, 0));
      p->FrameRect({30, 0, 50, 20}, Rgb(0, 128, 0));
      p->Line(0, 30, 19, 30, Rgb(0, 0, 255));
    }
    EndPaint(hwnd, ps);
    // Counted only after EndPaint, so a wait on g_paints ends with the painting complete.
    ++g_paints;
    return 0;
  }
  return DefWindowProc(hwnd, msg, w, l);
}

class Painting : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    WndClass wc;
    // Only the first test to run registers the class; later SetUp calls find it and reuse it.
    if (!GetClassInfo(u"PaintClass", wc)) {
      // This background colour is what every pixel left unpainted is expected to show.
      ASSERT_TRUE(RegisterClass(WndClass{u"PaintClass", PaintProc, nullptr, Rgb(0x10, 0x20, 0x30)}));
    }
    g_paints = 0;
  }
  Hwnd Show() {
    // At 100x60 the window's capture is expected to be exactly 100 pixels wide.
    Hwnd h = CreateWindowEx(0, u"PaintClass", u"paint", WS_VISIBLE, 400, 50, 100, 60, 0, 0, nullptr, nullptr);
    EXPECT_NE(h, 0u);
    EXPECT_TRUE(wintest::PumpUntil([] { return g_paints > 0; }));
    return h;
  }
};

TEST_F(Painting, RectanglesLinesAndErasedBackgroundReachTheScreen) {
  g_paintFromBuffer = false;
  Hwnd h = Show();
  auto shot = CaptureScreen(h);
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->Width(), 100);
  EXPECT_EQ(ImagePixel(*shot, 0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(ImagePixel(*shot, 19, 9), Rgb(255, 0, 0));
  EXPECT_EQ(ImagePixel(*shot, 20, 9), Rgb(0x10, 0x20, 0x30));  // the class background
  EXPECT_EQ(ImagePixel(*shot, 30, 5), Rgb(0, 128, 0));
  EXPECT_EQ(ImagePixel(*shot, 49, 19), Rgb(0, 128, 0));
  EXPECT_EQ(ImagePixel(*shot, 40, 10), Rgb(0x10, 0x20, 0x30));  // a frame is hollow
  EXPECT_EQ(ImagePixel(*shot, 0, 30), Rgb(0, 0, 255));
  EXPECT_EQ(ImagePixel(*shot, 19, 30), Rgb(0, 0, 255));
  EXPECT_EQ(ImagePixel(*shot, 10, 31), Rgb(0x10, 0x20, 0x30));
  DestroyWindow(h);
}

TEST_F(Painting, OffscreenSurfaceIsCopiedAndInvalidationRepaints) {
  g_paintFromBuffer = true;
  Hwnd h = Show();
  auto shot = CaptureScreen(h);
  ASSERT_TRUE(shot);
  EXPECT_EQ(ImagePixel(*shot, 50, 10), Rgb(0, 0, 255));
  EXPECT_EQ(ImagePixel(*shot, 53, 13), Rgb(255, 255, 0));
  EXPECT_EQ(ImagePixel(*shot, 89, 49), Rgb(0, 0, 255));
  EXPECT_EQ(ImagePixel(*shot, 90, 49), Rgb(0x10, 0x20, 0x30));

  int before = g_paints;
  InvalidateRect(h, nullptr, false);
  EXPECT_TRUE(wintest::PumpUntil([&] { return g_paints > before; }));
  Rect pending;
  // Once the paint has run, GetUpdateRect reports no area still pending.
  EXPECT_FALSE(GetUpdateRect(h, pending));  // painting validated it
  DestroyWindow(h);
}

TEST(Text, MeasuresWrapsAndStripsPrefixes) {
  MemorySurface mem(200, 200);
  Painter& p = mem.GetPainter();
  Size one = p.GetTextExtent(u"流量统计");
  Size two = p.GetTextExtent(u"流量统计流量统计");
  EXPECT_GT(one.cx, 0);
  // Two copies must be wider than one and a half copies, even allowing for spacing.
  EXPECT_GT(two.cx, one.cx * 3 / 2);
  EXPECT_EQ(one.cy, two.cy);

  // This width holds one copy but not two, so word breaking must give two lines; the minus 2
  // allows for line spacing.
  Rect narrow{0, 0, one.cx + 2, 100};
  int wrapped = p.DrawText(u"流量统计流量统计", narrow, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GE(wrapped, 2 * one.cy - 2);
  Rect single{0, 0, one.cx + 2, 100};
  // With DT_SINGLELINE the text stays one line high even when it is too wide for the rectangle.
  EXPECT_EQ(p.DrawText(u"流量统计流量统计", single, DT_SINGLELINE | DT_CALCRECT), one.cy);

  Rect a{0, 0, 200, 50}, b{0, 0, 200, 50};
  p.DrawText(u"&File", a, DT_CALCRECT | DT_SINGLELINE);
  p.DrawText(u"&File", b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_LT(a.Width(), b.Width());  // the '&' shows only without prefix processing

  // Centred text lands in the middle: its ink is balanced around the centre.
  p.FillRect({0, 0, 200, 200}, Rgb(255, 255, 255));
  p.SetTextColor(0);
  p.DrawText(u"X", Rect{0, 0, 200, 40}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Starting values that cannot survive the scan mean any ink at all narrows them; their midpoint
  // must fall within 3 pixels of 100.
  int left = 200, right = 0;
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 40; ++y)
      if (p.GetPixel(x, y) != Rgb(255, 255, 255)) left = std::min(left, x), right = std::max(right, x);
  ASSERT_LT(left, right);
  EXPECT_NEAR((left + right) / 2.0, 100, 3);
}

// The rows of a surface with any ink, top and bottom.
std::pair<int, int> InkRows(Painter& p, int w, int h) {
  // A blank surface returns {h, -1}, with top below bottom.
  int top = h, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (p.GetPixel(x, y) != Rgb(255, 255, 255)) top = std::min(top, y), bottom = std::max(bottom, y);
  return {top, bottom};
}

TEST(Text, SingleLinesStaySingleAndMnemonicsAreUnderlined) {
  MemorySurface mem(200, 60);
  Painter& p = mem.GetPainter();
  int one = p.GetTextExtent(u"ab").cy;
  // None of these separators may start a new line under DT_SINGLELINE; a failure prints the
  // separator's code.
  for (std::u16string text : {u"a\nb", u"a\rb", u"a\u2028b", u"a\u2029b"}) {
    Rect r{0, 0, 200, 60};
    EXPECT_EQ(p.DrawText(text, r, DT_SINGLELINE | DT_CALCRECT), one) << static_cast<int>(text[1]);
  }
  // "&U" draws the U with a line below it.
  auto inkBottom = [&](std::u16string_view text) {
    p.FillRect({0, 0, 200, 60}, Rgb(255, 255, 255));
    p.SetTextColor(0);
    p.DrawText(text, Rect{0, 0, 200, 60}, DT_SINGLELINE | DT_VCENTER);
    return InkRows(p, 200, 60).second;
  };
  // The underline adds ink below the letter, so its lowest ink row is lower.
  EXPECT_GT(inkBottom(u"&U"), inkBottom(u"U"));
  EXPECT_GT(inkBottom(u"撤销(&U)"), inkBottom(u"撤销(U)"));
}

// The layout kept between texts is laid out again whenever anything it was
// made for differs: the font, the format, the width, or the painter's scale.
TEST(Text, AKeptLayoutFollowsFontFormatWidthAndScale) {
  MemorySurface mem(300, 200);
  Painter& p = mem.GetPainter();
  Font big = GetSystemFont();
  big.height = GetSystemFont().height * 2;
  const Size small = p.GetTextExtent(u"流量统计");
  // The second round measures the same texts again and must not reuse a layout made for the other
  // font or width.
  for (int round = 0; round < 2; ++round) {
    p.SelectFont(big);
    EXPECT_GT(p.GetTextExtent(u"流量统计").cy, small.cy * 3 / 2);
    p.SelectFont(GetSystemFont());
    EXPECT_EQ(p.GetTextExtent(u"流量统计").cx, small.cx);
    // Half the text's width forces word breaking onto more than one line.
    Rect wide{0, 0, 300, 200}, narrow{0, 0, small.cx / 2, 200};
    EXPECT_EQ(p.DrawText(u"流量统计", wide, DT_WORDBREAK | DT_CALCRECT), small.cy);
    EXPECT_GT(p.DrawText(u"流量统计", narrow, DT_WORDBREAK | DT_CALCRECT), small.cy);
  }
  // Drawn scaled, the same text covers twice the rows.
  p.FillRect({0, 0, 300, 200}, Rgb(255, 255, 255));
  p.SetTextColor(0);
  p.DrawText(u"流量", Rect{0, 0, 300, 100}, DT_SINGLELINE);
  auto [top1, bottom1] = InkRows(p, 300, 200);
  p.FillRect({0, 0, 300, 200}, Rgb(255, 255, 255));
  // A rectangle 150 wide in scaled units covers all 300 pixels; resetting the matrix afterwards
  // keeps later drawing unscaled.
  cairo_scale(p.Cairo(), 2, 2);
  p.DrawText(u"流量", Rect{0, 0, 150, 100}, DT_SINGLELINE);
  cairo_identity_matrix(p.Cairo());
  auto [top2, bottom2] = InkRows(p, 300, 200);
  EXPECT_NEAR(bottom2 - top2, 2 * (bottom1 - top1), 3);
}

TEST(Screen, DpiFollowsTheScreenSize) {
  setenv("BYTROVE_SCREEN", "480x640", 1);
  // On a display whose shell sets a different screen, the variable has no effect and the test is
  // skipped.
  BYTROVE_REQUIRE(!HasDisplay() || GetSystemMetrics(SM_CXSCREEN) == 480, "a device shell sets the screen");
  // At 480x640 the DPI is 192, twice 96, so ScaleForDpi(20) gives 40; at 240x320 it is 96 and 26
  // stays 26.
  EXPECT_EQ(GetScreenDpi(), 192);
  EXPECT_EQ(ScaleForDpi(20), 40);
  EXPECT_EQ(TitleBarHeight(), 52);
  setenv("BYTROVE_SCREEN", "240x320", 1);
  EXPECT_EQ(GetScreenDpi(), 96);
  EXPECT_EQ(ScaleForDpi(26), 26);
  // Unsetting the variable keeps the forced screen size out of the tests that run afterwards.
  unsetenv("BYTROVE_SCREEN");
}

}  // namespace
