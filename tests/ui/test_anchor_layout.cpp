// Anchor-table arithmetic and the layout routines on an in-memory dialog.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/win/Messages.h"
#include "ui/layout/AnchorLayout.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogTables.h"

using plat::Rect;

namespace {

// A dialog of controls in memory; focus order is the order of `order`.
class FakeHost : public CLayoutHost {
 public:
  // One control as the layout sees it: its rectangle in client coordinates and whether it is
  // shown, both handed back by GetControl.
  struct Control {
    Rect rect;
    bool visible = true;
  };
  // w and h are the client size without a scroll bar; ClientSize takes 13 off the width once the
  // bar has a range.
  FakeHost(int w, int h) : w_(w), h_(h) {}
  // Every control starts at the origin with size cx by cy, and its id is appended to the focus
  // order, so calls must follow the tab order. Adding an id twice overwrites its rectangle but
  // lists it twice in order.
  void Add(std::uint32_t id, int cx, int cy, bool visible = true) {
    controls[id] = {{0, 0, cx, cy}, visible};
    order.push_back(id);
  }
  // A bar with a range narrows the width by 13. The second arrangement of a scrolling dialog
  // relies on this, so on a 240-wide host a full-width control ends at 240 - 13 - 6 = 221.
  plat::Size ClientSize() override { return {bar.HasRange() ? w_ - 13 : w_, h_}; }
  // An unknown id returns false and leaves rect and visible untouched, which is how a missing
  // control or neighbour shows up to the layout.
  bool GetControl(std::uint32_t id, Rect& rect, bool& visible) override {
    auto it = controls.find(id);
    if (it == controls.end()) return false;
    rect = it->second.rect;
    visible = it->second.visible;
    return true;
  }
  // operator[] creates an entry for an unknown id; that entry is not added to order.
  void MoveControl(std::uint32_t id, const Rect& rect) override { controls[id].rect = rect; }
  ScrollState GetScroll() override { return bar; }
  void SetScroll(const ScrollState& s) override { bar = s; }
  // Every control shifts vertically by dy, hidden ones included. A positive dy moves them down.
  void OffsetChildren(int dy) override {
    for (auto& [id, c] : controls) c.rect = plat::OffsetRect(c.rect, 0, dy);
  }
  std::uint32_t MoveFocus(bool forward) override {
    int n = static_cast<int>(order.size());
    // Wraps in both directions. With four controls, forward from index 3 gives 0 and backward from
    // 0 gives 3. From the initial -1, forward gives 0. The order must not be empty, since its size
    // is the modulus.
    focus = forward ? (focus + 1) % n : (focus + n - 1) % n;
    return order[focus];
  }
  // Thumb drops go through HandleVScroll like any bar message, so the fake scrolls by the same
  // path.
  void SendThumbPosition(int pos) override { HandleVScroll(kSbThumbPosition, pos, *this); }

  std::map<std::uint32_t, Control> controls;
  std::vector<std::uint32_t> order;
  ScrollState bar;
  // Index into order of the focused control; -1 before any move.
  int focus = -1;

 private:
  int w_, h_;
};

// Arguments are left, top, right, bottom.
Rect R(int l, int t, int r, int b) { return {l, t, r, b}; }

}  // namespace

TEST(AnchorLayout, PlaceInBoxFollowsStretchCentreAndAlignFlags) {
  const Rect box{6, 6, 234, 106};  // 228 x 100
  struct Case {
    std::uint32_t flags;
    Rect expected;
  } cases[] = {
      {0, R(6, 6, 46, 26)},
      {kStretchH, R(6, 6, 234, 26)},
      {kStretchV, R(6, 6, 46, 106)},
      {kCentreH, R(100, 6, 140, 26)},
      {kCentreH | kAlignRight, R(100, 6, 140, 26)},  // centring wins
      {kAlignRight, R(194, 6, 234, 26)},
      {kCentreV, R(6, 46, 46, 66)},
      {kAlignBottom, R(6, 86, 46, 106)},
      {kAlignRight | kAlignBottom, R(194, 86, 234, 106)},
      {kStretchH | kCentreH | kAlignBottom, R(6, 86, 234, 106)},
  };
  // The control is 40 by 20. With kCentreH the free width is 228 - 40 = 188, and half of that puts
  // the left edge at 6 + 94 = 100. With kAlignRight the left edge is 234 - 40 = 194. Flags print
  // in hex on failure.
  for (const Case& c : cases) EXPECT_EQ(PlaceInBox(box, {40, 20}, c.flags), c.expected) << std::hex << c.flags;
}

TEST(AnchorLayout, SqueezedBoxKeepsSizeAndOddCentringTruncates) {
  // No room left: the stretch keeps the current size, right alignment still
  // hangs the control from the box's right edge.
  EXPECT_EQ(PlaceInBox({100, 10, 100, 10}, {30, 12}, kStretchH | kStretchV | kAlignRight), R(70, 10, 100, 22));
  // 7 pixels to share: 3 go left.
  EXPECT_EQ(PlaceInBox({0, 0, 17, 17}, {10, 10}, kCentreH | kCentreV), R(3, 3, 13, 13));
  // Negative room centres toward zero, as integer division does.
  EXPECT_EQ(PlaceInBox({0, 0, 7, 7}, {10, 10}, kCentreH), R(-1, 0, 9, 10));
}

TEST(AnchorLayout, BoxIsBoundedByNeighboursWithTheGap) {
  Rect left{6, 6, 50, 30}, top{6, 36, 234, 60}, right{180, 6, 234, 30}, bottom{6, 250, 234, 280};
  // Without neighbours the box is the client area inset by the gap of 6: 240 - 6 = 234 and 300 - 6
  // = 294.
  EXPECT_EQ(AnchorBox(240, 300, nullptr, nullptr, nullptr, nullptr), R(6, 6, 234, 294));
  // Each neighbour bounds the box plus the gap: the left neighbour's right edge 50 + 6 gives 56,
  // the top neighbour's bottom 60 + 6 gives 66, the right neighbour's left 180 - 6 gives 174, and
  // the bottom neighbour's top 250 - 6 gives 244.
  EXPECT_EQ(AnchorBox(240, 300, &left, &top, &right, &bottom), R(56, 66, 174, 244));
}

TEST(AnchorLayout, SizeEntryKeepsWhatItsFlagsSay) {
  AnchorEntry e{1, 0, 0, 80, 1, kAnchorSize};
  // Without keep flags the entry's own width 80 and height 1 replace the control's 200 by 20.
  EXPECT_EQ(ResizeOnly({200, 20}, e).cx, 80);
  EXPECT_EQ(ResizeOnly({200, 20}, e).cy, 1);
  e.flags |= kKeepWidth;
  EXPECT_EQ(ResizeOnly({200, 20}, e).cx, 200);
  e.flags = kAnchorSize | kKeepHeight;
  EXPECT_EQ(ResizeOnly({200, 20}, e).cy, 20);
}

TEST(AnchorLayout, ScrollBarAppearsOnlyWhenContentOverrunsByMoreThanFivePixels) {
  // Content height is the lowest bottom edge plus the gap.
  struct Case {
    int bottom, h;
    bool bar;
  } cases[] = {{100, 294, false}, {293, 294, false}, {294, 294, true}, {400, 294, true}};
  for (const Case& c : cases) {
    ScrollState s = ScrollForContent(c.bottom, c.h);
    EXPECT_EQ(s.HasRange(), c.bar) << c.bottom;
    if (c.bar) {  // range 1 .. content height, page = client height
      EXPECT_EQ(s.min, 1);
      EXPECT_EQ(s.max, c.bottom + 6);
      EXPECT_EQ(s.page, c.h);
      EXPECT_EQ(s.pos, 1);
    }
  }
}

TEST(AnchorLayout, ScrollCodesMoveWithinTheRange) {
  // min 1, max 500, page 200, position 100. The last page starts at 500 - 200 = 300, which caps
  // page-down, bottom and thumb moves.
  const ScrollState at{1, 500, 200, 100};
  struct Case {
    ScrollState s;
    int code, thumb;
    bool moves;
    int pos;
  } cases[] = {
      {at, kSbLineUp, 0, true, 99},
      {{1, 500, 200, 1}, kSbLineUp, 0, false, 0},
      {at, kSbLineDown, 0, true, 101},
      {{1, 500, 200, 300}, kSbLineDown, 0, false, 0},
      {at, kSbPageUp, 0, true, 1},
      {{1, 500, 200, 250}, kSbPageUp, 0, true, 50},
      {{1, 500, 200, 1}, kSbPageUp, 0, false, 0},
      {at, kSbPageDown, 0, true, 300},
      {{1, 500, 200, 20}, kSbPageDown, 0, true, 220},
      {at, kSbTop, 0, true, 1},
      {at, kSbBottom, 0, true, 300},
      {at, kSbThumbTrack, 42, true, 42},
      {at, kSbThumbPosition, -7, true, 1},
      {at, kSbThumbPosition, 450, true, 300},  // never past the last page
      {at, 99, 0, false, 0},
  };
  for (const Case& c : cases) {
    // pos is only compared when a move is reported; an unknown code such as 99 reports none.
    int pos = 0;
    EXPECT_EQ(NextScrollPosition(c.s, c.code, c.thumb, pos), c.moves) << c.code << " at " << c.s.pos;
    if (c.moves) {
      EXPECT_EQ(pos, c.pos) << c.code << " at " << c.s.pos;
    }
  }
}

TEST(DialogLayout, ControlsFollowNeighboursPlacedBeforeThem) {
  // CSetupMainShow: a title, four buttons down the right, a list filling
  // what is left, on both screen sizes.
  for (int scale : {1, 2}) {
    // Both screen sizes use the same table; only the measured sizes of the controls scale.
    int w = 240 * scale, h = 268 * scale;
    FakeHost host(w, h);
    host.Add(8212, 100, 20 * scale);
    for (std::uint32_t id : {8321u, 8322u, 8323u, 8324u}) host.Add(id, 50 * scale, 22 * scale);
    host.Add(8320, 50, 50);
    // False because the content fits and no scroll range is set.
    EXPECT_FALSE(ArrangeDialog(kLayoutSetupMainShow, host));
    // title is the title's bottom edge. Each button sits 6 below the one above, so the fourth is
    // three steps of btn + 6 below the first.
    int title = 6 + 20 * scale, btn = 22 * scale, bw = 50 * scale;
    EXPECT_EQ(host.controls[8212].rect, R(6, 6, w - 6, title));
    EXPECT_EQ(host.controls[8321].rect, R(w - 6 - bw, title + 6, w - 6, title + 6 + btn));
    EXPECT_EQ(host.controls[8324].rect.top, title + 6 + 3 * (btn + 6));
    // The list fills the box left of the buttons, from below the title down to h - 6.
    EXPECT_EQ(host.controls[8320].rect, R(6, title + 6, w - 6 - bw - 6, h - 6));
  }
}

TEST(DialogLayout, HiddenNeighbourStillBoundsAndHiddenControlKeepsItsPlace) {
  FakeHost host(240, 268);
  host.Add(8212, 100, 20, /*visible=*/false);
  host.controls[8212].rect = R(0, 100, 100, 120);
  host.Add(8325, 50, 50);
  ArrangeDialog(kLayoutSelShowDlg, host);
  EXPECT_EQ(host.controls[8212].rect, R(0, 100, 100, 120));
  // The hidden title still bounds the box: 120 + 6 = 126. The bottom and right come from the
  // client, 268 - 6 = 262 and 240 - 6 = 234.
  EXPECT_EQ(host.controls[8325].rect, R(6, 126, 234, 262));
}

TEST(DialogLayout, MissingNeighbourSkipsTheEntryAndMissingControlsAreIgnored) {
  FakeHost host(240, 268);
  host.Add(8325, 50, 50);  // its top neighbour 8212 does not exist
  host.controls[8325].rect = R(3, 4, 53, 54);
  EXPECT_FALSE(ArrangeDialog(kLayoutSelShowDlg, host));
  // The entry is skipped, so the control keeps the rectangle set by hand.
  EXPECT_EQ(host.controls[8325].rect, R(3, 4, 53, 54));
}

TEST(DialogLayout, ControlListedTwiceIsPlacedThenResized) {
  FakeHost host(240, 268);
  host.Add(8215, 32, 32);
  host.Add(8281, 10, 2);
  for (std::uint32_t id : {8262u, 8289u, 8290u, 8288u}) host.Add(id, 100, 16);
  ArrangeDialog(kLayoutAboutMain, host);
  // The icon is centred: (240 - 32) / 2 = 104.
  EXPECT_EQ(host.controls[8215].rect, R(104, 6, 136, 38));
  // The first entry places the separator below the icon, at 38 + 6 = 44. The second resizes it to
  // the full box width with the entry's height of 1.
  EXPECT_EQ(host.controls[8281].rect, R(6, 44, 234, 45));  // full width, one pixel high
  // Centred, (240 - 100) / 2 = 70, and 6 below the separator's bottom 45.
  EXPECT_EQ(host.controls[8262].rect, R(70, 51, 170, 67));
}

TEST(DialogLayout, ScrollBarAtTheEdgeAndSecondArrangementNarrows) {
  // CSetupNotification: a title and three rows of 20; the last row ends at 94.
  auto make = [](int h) {
    auto host = std::make_unique<FakeHost>(240, h);
    host->Add(8212, 10, 10);
    for (std::uint32_t id : {8326u, 8327u, 8328u}) host->Add(id, 10, 20);
    return host;
  };
  auto oneAbove = make(95);  // ends one pixel above the bottom edge
  // Content is 94 + 6 = 100, only 5 over 95, so no bar.
  EXPECT_FALSE(ArrangeDialog(kLayoutSetupNotification, *oneAbove));
  EXPECT_FALSE(oneAbove->bar.HasRange());
  auto atEdge = make(94);
  EXPECT_TRUE(ArrangeDialog(kLayoutSetupNotification, *atEdge));
  // The first pass still measures the full 240 width; the bar only narrows the next pass.
  EXPECT_EQ(atEdge->controls[8328].rect.right, 234);
  // The second call sees the client area the bar narrowed.
  EXPECT_TRUE(ArrangeDialog(kLayoutSetupNotification, *atEdge));
  EXPECT_EQ(atEdge->controls[8328].rect.right, 240 - 13 - 6);
  EXPECT_EQ(atEdge->bar.max, 100);
  // max is the content height 94 + 6 and the page is the client height.
  EXPECT_EQ(atEdge->bar.page, 94);
}

TEST(DialogLayout, CentringMovesTheGroupOnceAndLeavesAnOverfullDirection) {
  FakeHost host(240, 100);
  host.Add(8215, 32, 32);
  host.Add(8281, 10, 2);
  for (std::uint32_t id : {8262u, 8289u, 8290u, 8288u}) host.Add(id, 100, 16);
  ArrangeDialog(kLayoutAboutMain, host);
  Rect sepBefore = host.controls[8281].rect;
  Rect iconBefore = host.controls[8215].rect;
  CentreDialogGroup(kCentreH | kCentreV, kLayoutAboutMain, host);
  // The group spans 6..228 wide, 6..139 high: horizontally it moves to start
  // at (240 - 228) / 2 = 6; vertically (6..133) it does not fit and stays.
  EXPECT_EQ(host.controls[8215].rect, iconBefore);
  EXPECT_EQ(host.controls[8281].rect, sepBefore);

  FakeHost roomy(240, 300);
  roomy.Add(8215, 32, 32);
  roomy.Add(8281, 10, 2);
  for (std::uint32_t id : {8262u, 8289u, 8290u, 8288u}) roomy.Add(id, 100, 16);
  ArrangeDialog(kLayoutAboutMain, roomy);
  Rect sep = roomy.controls[8281].rect;
  CentreDialogGroup(kCentreV, kLayoutAboutMain, roomy);
  // Group 6..133 (127 high): free 173, starts at 86; 8281 has two entries
  // but moves once.
  EXPECT_EQ(roomy.controls[8215].rect.top, 86);
  // Moving the top from 6 to 86 is an offset of 80. The separator's two table entries do not
  // double that offset.
  EXPECT_EQ(roomy.controls[8281].rect, plat::OffsetRect(sep, 0, 80));
}

TEST(DialogLayout, ScrollingMovesEveryChildAndNavigationBringsFocusIntoView) {
  FakeHost host(240, 100);
  host.Add(8212, 10, 10);
  for (std::uint32_t id : {8326u, 8327u, 8328u}) host.Add(id, 10, 40);
  // The first pass sets the bar, and the second lays out again in the narrowed width.
  ASSERT_TRUE(ArrangeDialog(kLayoutSetupNotification, host));
  ArrangeDialog(kLayoutSetupNotification, host);
  // Rows at 22..62, 68..108, 114..154; content 160, page 100.
  EXPECT_EQ(host.bar.max, 160);
  // Line down moves the position from 1 to 2 and lifts every child by one pixel, from 22 to 21.
  HandleVScroll(kSbLineDown, 0, host);
  EXPECT_EQ(host.bar.pos, 2);
  EXPECT_EQ(host.controls[8326].rect.top, 21);
  HandleVScroll(kSbTop, 0, host);
  EXPECT_EQ(host.controls[8326].rect.top, 22);

  // Down from the title onto the rows: the last row ends 54 below the page.
  plat::Msg down{0, plat::WM_KEYDOWN, plat::VK_DOWN, 0, 0, {}};
  // order is 8212, 8326, 8327, 8328, so index 2 is 8327. Down moves focus to 8328, which spans
  // 114..154. Scrolling by 154 - 100 = 54 brings its bottom to the page edge.
  host.focus = 2;  // on 8327, partly visible
  EXPECT_TRUE(HandleNavigationKey(kLayoutSetupNotification, down, host));
  EXPECT_EQ(host.order[host.focus], 8328u);
  EXPECT_EQ(host.controls[8328].rect.bottom, 100);
  EXPECT_EQ(host.bar.pos, 1 + 54);
  // Up brings a control above the top back.
  plat::Msg up = down;
  up.wParam = plat::VK_UP;
  // Index 1 is 8326; Up moves to 8212, whose top is 6 - 54 = -48 after the earlier scroll.
  // Scrolling back puts it at the top edge, 0.
  host.focus = 1;  // Up lands on 8212, above the page
  EXPECT_TRUE(HandleNavigationKey(kLayoutSetupNotification, up, host));
  EXPECT_EQ(host.controls[8212].rect.top, 0);
  // Other keys and messages pass.
  plat::Msg left = down;
  left.wParam = plat::VK_LEFT;
  // Only Up and Down are taken, so Left reports unhandled.
  EXPECT_FALSE(HandleNavigationKey(kLayoutSetupNotification, left, host));
}

TEST(DialogTables, EveryTableEndsAndUsesOnlyKnownFlags) {
  const AnchorEntry* tables[] = {
      kLayoutAboutCheckNew,   kLayoutAboutContect,      kLayoutAboutFeedback,     kLayoutAboutMain,
      kLayoutSelShowDlg,      kLayoutSetupMainShow,     kLayoutSetupNotification, kLayoutSetupSystemEx,
      kLayoutSetupToday,      kLayoutTodayConfigDlg,    kLayoutDetailDlg,         kLayoutTimeRangeDlg,
      kLayoutBrowseFolderDlg, kLayoutMainWindowEntry,   kLayoutMainWindowResolution, kLayoutMainWindowWelcome,
      kLayoutResolutionLister, kLayoutResolutionName,   kLayoutResolutionProperty, kLayoutResolutionSelConn};
  for (const AnchorEntry* t : tables) {
    int n = 0;
    // Walks each table to its kAnchorEnd terminator; the limit of 32 stops the walk if a table
    // lacks one.
    for (const AnchorEntry* e = t; e->flags != kAnchorEnd; ++e, ++n) {
      ASSERT_LT(n, 32);
      // Only the place and size bits and the low six flag bits may appear.
      EXPECT_EQ(e->flags & ~(kAnchorPlace | kAnchorSize | 0x3Fu), 0u);
      // Each entry must place or size its control.
      EXPECT_NE(e->flags & (kAnchorPlace | kAnchorSize), 0u);
    }
  }
}
