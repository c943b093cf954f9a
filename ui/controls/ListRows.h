// Row arithmetic of the program's owner-drawn lists: row heights, the two
// links of a connection row and finger scrolling.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/Types.h"

// Messages to the parent of a connection list: a row's "查看" link (show the
// connection) and its "连接" link (dial it); wParam is the row's index.
constexpr std::uint32_t kMsgConnRowChosen = 0x0801;
constexpr std::uint32_t kMsgConnRowDial = 0x0802;

// A check list row: the larger of the icon (16) and the font, plus 4.
int CheckListRowHeight(int fontHeight);

// An icon list row: its word-wrapped text, at least the icon plus 4, plus 4.
int IconListRowHeight(int textHeight, int iconHeight);

// The links of a connection row: "连接" ends 6 pixels from the row's right
// edge, "查看" 18 pixels left of it; each as wide as its text.
struct ConnLinkRects {
  plat::Rect view;  // "查看"
  plat::Rect dial;  // "连接"
};
ConnLinkRects ConnLinks(const plat::Rect& row, int viewWidth, int dialWidth);

// Matches presses and releases on the links of the rows drawn last. Each
// drawn row keeps its own links, so a tap is matched to the row under it.
class CConnLinkTracker {
 public:
  void RowDrawn(int index, const ConnLinkRects& links);
  void Clear() { rows_.clear(); }
  // A press inside a link marks it; true when one was hit.
  bool Press(plat::Point pt);
  // A release inside the marked link gives its message (0 for none) and
  // the row; both marks are cleared.
  std::uint32_t Release(plat::Point pt, int& row);
  bool ViewPressed() const { return viewPressed_; }
  bool DialPressed() const { return dialPressed_; }

 private:
  struct Row {
    int index;
    ConnLinkRects links;
  };
  std::vector<Row> rows_;
  int pressedRow_ = -1;
  bool viewPressed_ = false, dialPressed_ = false;
};

// Finger scrolling: the rows to scroll for a move from the remembered y to
// y (content follows the finger: moving up scrolls forward).
int FingerScrollRows(int rememberedY, int y, int rowHeight);
// The remembered y after `scrolled` rows actually scrolled.
int AdvanceTouchPoint(int rememberedY, int scrolled, int rowHeight);
