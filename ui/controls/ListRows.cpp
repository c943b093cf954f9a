/*
 * Computes row heights and link rectangles for owner-drawn lists, and turns a finger's vertical
 * drag into whole rows. CConnLinkTracker records each drawn row's links, then pairs a press with
 * the next release on the same row and link to pick the parent's message.
 */
#include "ui/controls/ListRows.h"

// A 12-pixel font gives 20; a 20-pixel font gives 24.
int CheckListRowHeight(int fontHeight) { return (fontHeight > 16 ? fontHeight : 16) + 4; }

int IconListRowHeight(int textHeight, int iconHeight) {
  int h = textHeight < iconHeight + 4 ? iconHeight + 4 : textHeight;
  return h + 4;
}

ConnLinkRects ConnLinks(const plat::Rect& row, int viewWidth, int dialWidth) {
  ConnLinkRects r;
  int dialRight = row.right - 6;
  r.dial = {dialRight - dialWidth, row.top, dialRight, row.bottom};
  int viewRight = r.dial.left - 18;
  r.view = {viewRight - viewWidth, row.top, viewRight, row.bottom};
  return r;
}

void CConnLinkTracker::RowDrawn(int index, const ConnLinkRects& links) {
  for (Row& r : rows_)
    if (r.index == index) {
      r.links = links;
      return;
    }
  rows_.push_back({index, links});
}

bool CConnLinkTracker::Press(plat::Point pt) {
  // Every press starts with no mark, so a press that misses also cancels an earlier one.
  viewPressed_ = dialPressed_ = false;
  pressedRow_ = -1;
  for (const Row& r : rows_) {
    if (r.links.view.Contains(pt)) viewPressed_ = true;
    else if (r.links.dial.Contains(pt)) dialPressed_ = true;
    else continue;
    pressedRow_ = r.index;
    return true;
  }
  return false;
}

std::uint32_t CConnLinkTracker::Release(plat::Point pt, int& row) {
  std::uint32_t message = 0;
  for (const Row& r : rows_) {
    if (r.index != pressedRow_) continue;
    if (viewPressed_ && r.links.view.Contains(pt)) message = kMsgConnRowChosen;
    if (dialPressed_ && r.links.dial.Contains(pt)) message = kMsgConnRowDial;
  }
  row = message ? pressedRow_ : -1;
  viewPressed_ = dialPressed_ = false;
  pressedRow_ = -1;
  return message;
}

int FingerScrollRows(int rememberedY, int y, int rowHeight) {
  if (rowHeight <= 0) return 0;
  // Division truncates toward zero. A drag from 100 to 55 with 20-pixel rows scrolls 2 rows, and
  // AdvanceTouchPoint then remembers 60, keeping the 5-pixel remainder for the next move.
  return (rememberedY - y) / rowHeight;
}

int AdvanceTouchPoint(int rememberedY, int scrolled, int rowHeight) { return rememberedY - scrolled * rowHeight; }
