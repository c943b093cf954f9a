// The arithmetic of the program's controls: gradient colours, progress bar
// and text colours, the edit menu's commands, list rows and links.
#include <gtest/gtest.h>

#include "ui/controls/EditBuffer.h"
#include "ui/controls/Gradient.h"
#include "ui/controls/ListRows.h"
#include "ui/controls/ProgressMath.h"
#include "ui/controls/TextLines.h"

using plat::Rect;
using plat::Rgb;

TEST(Gradient, RunsFromBlueTowardWhiteInTheStaticsDirection) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GradientPixel(i, 4, kSsLeft), Rgb(i * 64, i * 64, 255)) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GradientPixel(i, 4, kSsRight), Rgb((3 - i) * 64, (3 - i) * 64, 255)) << i;
  // Centred, 5 pixels: halves of 2 and 3, blue at the middle of each.
  const std::uint8_t centred[] = {128, 0, 0, 85, 170};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GradientPixel(i, 5, kSsCenter), Rgb(centred[i], centred[i], 255)) << i;
  EXPECT_EQ(GradientPixel(0, 1, kSsCenter), Rgb(0, 0, 255));
}

TEST(Progress, PositionIsClampedAndTheBarTruncated) {
  EXPECT_EQ(ClampProgress(150), 100);
  EXPECT_EQ(ClampProgress(-5), 0);
  EXPECT_EQ(ClampProgress(0.0 / 0.0), 0);
  const Rect inner{1, 1, 99, 21};  // 98 x 20
  EXPECT_EQ(ProgressBarRect(inner, 150, false), (Rect{1, 1, 99, 21}));
  EXPECT_TRUE(ProgressBarRect(inner, -5, false).IsEmpty());
  EXPECT_EQ(ProgressBarRect(inner, 50.9, false), (Rect{1, 1, 50, 21}));  // 49.88 -> 49
  EXPECT_EQ(ProgressBarRect(inner, 25, true), (Rect{1, 16, 99, 21}));    // from the bottom
}

TEST(Progress, TextColourDependsOnWhereTheTextLies) {
  const plat::Color back = 0xFFFFFF, bar = 0xF6E7C5, black = 0;
  const Rect text{40, 5, 60, 15};
  struct Case {
    Rect bar;
    plat::Color textColor;
    bool split;
    plat::Color whole;
  } cases[] = {
      {{1, 1, 30, 19}, black, false, black},  // wholly on the background
      {{1, 1, 30, 19}, back, false, bar},     // ... in the background's colour
      {{1, 1, 80, 19}, black, false, black},  // wholly on the bar
      {{1, 1, 80, 19}, bar, false, back},     // ... in the bar's colour
      {{1, 1, 50, 19}, black, false, black},  // straddling, a third colour
      {{1, 1, 50, 19}, back, true, 0},        // straddling in a colour of either side
      {{1, 1, 1, 19}, back, false, bar},      // no bar at all
  };
  for (const Case& c : cases) {
    ProgressTextColors got = ChooseProgressTextColors(text, c.bar, false, c.textColor, bar, back);
    EXPECT_EQ(got.split, c.split) << c.bar.right;
    if (got.split) {
      EXPECT_EQ(got.onBar, back);
      EXPECT_EQ(got.onBack, bar);
    } else {
      EXPECT_EQ(got.whole, c.whole) << c.bar.right;
    }
  }
  // Vertical: the bar grows from the bottom.
  EXPECT_EQ(ChooseProgressTextColors(text, {1, 16, 99, 19}, true, back, bar, back).whole, bar);
  EXPECT_TRUE(ChooseProgressTextColors(text, {1, 10, 99, 19}, true, bar, bar, back).split);
}

namespace {
CEditBuffer Buffer(const char16_t* text, int s, int e) {
  CEditBuffer b;
  b.SetText(text);
  b.SetSel(s, e);
  return b;
}
}  // namespace

TEST(EditMenu, UndoAfterPasteRestoresAndUndoAgainRedoes) {
  CEditBuffer b = Buffer(u"hello world", 6, 11);
  std::u16string clip = u"there";
  b.SaveSelection();
  b.Run(kEditPaste, clip);
  EXPECT_EQ(b.Text(), u"hello there");
  EXPECT_EQ(b.SelStart(), 6);
  EXPECT_EQ(b.SelEnd(), 11);
  b.SaveSelection();
  b.Run(kEditUndo, clip);
  EXPECT_EQ(b.Text(), u"hello world");
  b.Run(kEditUndo, clip);
  EXPECT_EQ(b.Text(), u"hello there");
}

TEST(EditMenu, CommandsChangeTextSelectionAndClipboard) {
  struct Case {
    int command;
    const char16_t* clipIn;
    const char16_t* text;
    int s, e;
    bool toClipboard;
    const char16_t* clipOut;
  } cases[] = {
      {kEditCut, u"", u"heo", 2, 2, true, u"ll"},
      {kEditCopy, u"", u"hello", 2, 4, true, u"ll"},
      {kEditPaste, u"XYZ", u"heXYZo", 2, 5, false, u"XYZ"},
      {kEditPaste, u"", u"heo", 2, 2, false, u""},  // an empty clipboard deletes
      {kEditDelete, u"", u"heo", 2, 2, false, u""},
      {kEditSelectAll, u"", u"hello", 0, 5, false, u""},
  };
  for (const Case& c : cases) {
    CEditBuffer b = Buffer(u"hello", 2, 4);
    std::u16string clip = c.clipIn;
    EXPECT_EQ(b.Run(c.command, clip), c.toClipboard) << c.command;
    EXPECT_EQ(b.Text(), c.text) << c.command;
    EXPECT_EQ(b.SelStart(), c.s) << c.command;
    EXPECT_EQ(b.SelEnd(), c.e) << c.command;
    if (c.toClipboard) {
      EXPECT_EQ(clip, c.clipOut) << c.command;
    }
    // Every change can be undone.
    if (c.command != kEditCopy && c.command != kEditSelectAll) {
      EXPECT_EQ(b.UndoText(), u"hello");
    }
  }
}

TEST(EditMenu, GreyedItemsAndOutOfRangeSelections) {
  CEditBuffer empty;
  EXPECT_TRUE(empty.IsGreyed(kEditUndo, true));
  EXPECT_TRUE(empty.IsGreyed(kEditCut, true));
  EXPECT_TRUE(empty.IsGreyed(kEditSelectAll, true));
  EXPECT_TRUE(empty.IsGreyed(kEditPaste, false));
  EXPECT_FALSE(empty.IsGreyed(kEditPaste, true));
  CEditBuffer b = Buffer(u"abc", 1, 2);
  EXPECT_FALSE(b.IsGreyed(kEditCopy, false));
  EXPECT_FALSE(b.IsGreyed(kEditDelete, false));
  // A selection given backwards or past the end is ordered and kept inside.
  b.SetSel(50, 1);
  EXPECT_EQ(b.SelStart(), 1);
  EXPECT_EQ(b.SelEnd(), 3);
  b.SetSel(2, -1);  // -1: to the end
  EXPECT_EQ(b.SelEnd(), 3);
  // Undo to a shorter text keeps the restored selection inside it.
  CEditBuffer u = Buffer(u"a", 0, 1);
  std::u16string clip = u"long pasted text";
  u.Run(kEditPaste, clip);
  u.SetSel(0, 16);
  u.SaveSelection();
  u.Run(kEditUndo, clip);
  EXPECT_EQ(u.Text(), u"a");
  EXPECT_EQ(u.SelEnd(), 1);
}

TEST(ListRows, HeightsLinksAndFingerScrolling) {
  EXPECT_EQ(CheckListRowHeight(12), 20);
  EXPECT_EQ(CheckListRowHeight(24), 28);
  EXPECT_EQ(IconListRowHeight(14, 16), 24);  // at least the icon + 4
  EXPECT_EQ(IconListRowHeight(40, 16), 44);

  ConnLinkRects links = ConnLinks({0, 20, 240, 44}, 24, 26);
  EXPECT_EQ(links.dial, (Rect{208, 20, 234, 44}));
  EXPECT_EQ(links.view, (Rect{166, 20, 190, 44}));

  EXPECT_EQ(FingerScrollRows(100, 40, 20), 3);    // finger up: forward
  EXPECT_EQ(FingerScrollRows(100, 130, 20), -1);  // finger down
  EXPECT_EQ(FingerScrollRows(100, 90, 20), 0);
  EXPECT_EQ(AdvanceTouchPoint(100, 3, 20), 40);
  EXPECT_EQ(FingerScrollRows(100, 40, 0), 0);
}

TEST(ListRows, LinkTapIsMatchedToTheRowUnderIt) {
  CConnLinkTracker t;
  t.RowDrawn(0, ConnLinks({0, 0, 240, 24}, 24, 26));
  t.RowDrawn(1, ConnLinks({0, 24, 240, 48}, 24, 26));
  int row = -2;
  ASSERT_TRUE(t.Press({170, 30}));  // row 1's "查看"
  EXPECT_EQ(t.Release({175, 35}, row), kMsgConnRowChosen);
  EXPECT_EQ(row, 1);
  ASSERT_TRUE(t.Press({210, 5}));  // row 0's "连接"
  EXPECT_EQ(t.Release({220, 10}, row), kMsgConnRowDial);
  EXPECT_EQ(row, 0);
  // Released outside the pressed link, or on another row: nothing.
  ASSERT_TRUE(t.Press({210, 5}));
  EXPECT_EQ(t.Release({210, 30}, row), 0u);
  EXPECT_FALSE(t.DialPressed());
  EXPECT_FALSE(t.Press({10, 10}));
  EXPECT_EQ(t.Release({10, 10}, row), 0u);
}

namespace {

// Lines as texts, for a measure of 10 pixels a character.
std::vector<std::u16string> Wrapped(std::u16string_view text, int width) {
  std::vector<std::u16string> out;
  for (const TextLine& l : WrapText(text, width, [](std::u16string_view s) { return 10 * static_cast<int>(s.size()); }))
    out.emplace_back(text.substr(l.start, l.length));
  return out;
}

}  // namespace

TEST(TextLines, WrapAtSpacesOrAnywhereAndBreakAtLineEnds) {
  using V = std::vector<std::u16string>;
  struct Case {
    std::u16string text;
    int width;
    V lines;
  } const cases[] = {
      {u"", 50, V{u""}},
      {u"abc def", 50, V{u"abc ", u"def"}},       // at the space
      {u"一二三四五六七", 30, V{u"一二三", u"四五六", u"七"}},  // anywhere
      {u"abcdefgh", 30, V{u"abc", u"def", u"gh"}},
      {u"a\nb\r\nc\rd", 50, V{u"a", u"b", u"c", u"d"}},
      {u"a\n", 50, V{u"a", u""}},                 // the caret can stand on the empty last line
      {u"ab", 5, V{u"a", u"b"}},                  // a box narrower than a character
  };
  for (const Case& c : cases) EXPECT_EQ(Wrapped(c.text, c.width), c.lines) << c.width;
  std::vector<TextLine> lines = WrapText(u"abc def", 50, [](std::u16string_view s) { return 10 * static_cast<int>(s.size()); });
  EXPECT_EQ(LineOfOffset(lines, 3), 0);
  EXPECT_EQ(LineOfOffset(lines, 4), 1);  // the wrap point starts the next line
  EXPECT_EQ(LineOfOffset(lines, 7), 1);
}
