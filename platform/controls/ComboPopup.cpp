/*
 * Draws the dropped list of its owning ComboBox, reading the entries from it, and reports back
 * only through choice_ and done_, which Close sets for the box's modal loop. top_ is the first row
 * shown and hot_ the marked row, starting at the box's selection. ScrollModel clamps top_ and lays
 * out the bar, ScrollDrag follows a thumb drag, and onBar_ keeps a press on the bar from choosing.
 */
#include "platform/controls/ComboPopup.h"

#include <algorithm>

#include "platform/controls/ComboBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

namespace plat {

namespace {
int RowHeight() { return ScaleForDpi(theme::kRowHeight); }
}  // namespace

bool ComboPopup::Open(const Rect& screenRect) {
  // hot_ may be -1 when the box has no selection.
  hot_ = owner_.GetCurSel();
  if (!Create(WS_EX_TOPMOST, u"ComboLBox", u"", WS_POPUP | WS_VISIBLE, screenRect, owner_.GetHwnd(), 0))
    return false;
  // The chosen entry shows in the middle of the list when the list scrolls.
  ScrollTo(hot_ - ShownRows() / 2);
  BringWindowToTop(GetHwnd());
  return true;
}

void ComboPopup::Close(int choice) {
  choice_ = choice;
  done_ = true;
}

int ComboPopup::ShownRows() const {
  Rect r;
  GetClientRect(GetHwnd(), r);
  // Only whole rows inside the one-pixel frame count, at least 1: an 82-pixel height with 20-pixel
  // rows gives 4.
  return std::max(1, (r.Height() - 2) / RowHeight());
}

ScrollModel ComboPopup::Model() const {
  ScrollModel m;
  m.max = owner_.GetCount();
  m.page = ShownRows();
  m.pos = top_;
  return m;
}

Rect ComboPopup::BarRect() const {
  if (!Model().Needed()) return {};
  Rect r;
  GetClientRect(GetHwnd(), r);
  // Inset one pixel from the frame at the top, right and bottom.
  return {r.right - 1 - ScrollBarThickness(), 1, r.right - 1, r.bottom - 1};
}

void ComboPopup::ScrollTo(int top) {
  // A clamped value equal to the current top repaints nothing.
  top = Model().Clamp(top);
  if (top == top_) return;
  top_ = top;
  InvalidateRect(GetHwnd(), nullptr, false);
}

void ComboPopup::Mark(int row) {
  hot_ = row;
  // Scrolls as little as needed: with top_ 0 and 4 rows shown, marking row 5 makes top_ 2.
  if (row < top_) ScrollTo(row);
  else if (row >= top_ + ShownRows()) ScrollTo(row - ShownRows() + 1);
  InvalidateRect(GetHwnd(), nullptr, false);
}

void ComboPopup::OnPaint(Painter& p, const Rect&) {
  Rect r;
  GetClientRect(GetHwnd(), r);
  p.FillRect(r, theme::kWindow);
  p.FrameRect(r, theme::kText);
  p.SetBkMode(TRANSPARENT);
  const Rect bar = BarRect();
  const int right = bar.IsEmpty() ? r.right - 1 : bar.left;
  int h = RowHeight();
  // Rows run from top_ until the entries end or the frame's bottom; the last row may be cut short.
  for (int i = top_, y = 1; i < owner_.GetCount() && y < r.bottom - 1; ++i, y += h) {
    Rect row{1, y, right, std::min(y + h, r.bottom - 1)};
    if (i == hot_) p.FillRect(row, theme::kHighlight);
    p.SetTextColor(i == hot_ ? theme::kHighlightText : theme::kText);
    p.DrawText(owner_.GetLBText(i), Rect{row.left + ScaleForDpi(3), row.top, row.right, row.bottom},
               DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if (!bar.IsEmpty()) PaintScrollBar(p, bar, true, Model());
}

// The popup keeps the capture its combo box gave it: a press on the bar
// scrolls, and the release that ends it neither chooses nor closes.
void ComboPopup::OnLButtonDown(Point pt, WParam) {
  const Rect bar = BarRect();
  // Recorded so the matching release is consumed without choosing or closing.
  onBar_ = !bar.IsEmpty() && bar.Contains(pt);
  if (!onBar_) return;
  const ScrollModel m = Model();
  const int offset = pt.y - bar.top;
  switch (ScrollPartAt(m, bar.Height(), offset)) {
    case ScrollPart::kBefore: ScrollTo(top_ - m.page); break;
    case ScrollPart::kAfter: ScrollTo(top_ + m.page); break;
    case ScrollPart::kThumb: drag_.Press(m, bar.Height(), offset); break;
    default: break;
  }
}

void ComboPopup::OnMouseMove(Point pt, WParam) {
  // Moves matter only while the thumb is held.
  if (!drag_.Active()) return;
  const Rect bar = BarRect();
  ScrollTo(drag_.Move(Model(), bar.Height(), pt.y - bar.top));
}

void ComboPopup::OnLButtonUp(Point pt, WParam) {
  if (onBar_) {
    onBar_ = false;
    drag_.Release();
    return;
  }
  Rect r;
  GetClientRect(GetHwnd(), r);
  // A release outside the popup closes it without a choice.
  if (!r.Contains(pt)) return Close(CB_ERR);
  // The row under the stylus, counted past the top frame pixel: y 45, 20-pixel rows and top_ 2
  // give 2 + 44/20 = 4; below the last entry nothing is chosen.
  int i = top_ + (pt.y - 1) / RowHeight();
  Close(i < owner_.GetCount() ? i : CB_ERR);
}

bool ComboPopup::OnKeyDown(std::uint32_t vk) {
  const int n = owner_.GetCount();
  // With no entries only Return and Escape act, closing without a choice.
  if (n == 0) {
    if (vk == VK_RETURN || vk == VK_ESCAPE) Close(CB_ERR);
    return true;
  }
  switch (vk) {
    case VK_UP: Mark(std::max(0, hot_ - 1)); break;
    case VK_DOWN: Mark(std::min(n - 1, hot_ + 1)); break;
    case VK_PRIOR: Mark(std::max(0, hot_ - ShownRows())); break;
    // A list with no marked row pages down from row 0.
    case VK_NEXT: Mark(std::min(n - 1, std::max(0, hot_) + ShownRows())); break;
    case VK_HOME: Mark(0); break;
    case VK_END: Mark(n - 1); break;
    // With no marked row hot_ is -1, so Return closes without a choice.
    case VK_RETURN: Close(hot_); break;
    case VK_ESCAPE: Close(CB_ERR); break;
    default: break;
  }
  // Every key is consumed; none reaches the box or its parent.
  return true;
}

}  // namespace plat
