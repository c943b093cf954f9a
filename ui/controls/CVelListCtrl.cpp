/*
 * Draws a list view's rows itself and lets a held stylus drag the rows. A press on the row area,
 * after the base handling, takes capture unless the base handler already holds it. Each move then
 * turns the vertical movement into whole rows and the horizontal movement into pixels through
 * Scroll, and keeps touch_ as the reference point. Release frees the capture before the base
 * handler runs.
 */
#include "ui/controls/CVelListCtrl.h"

#include "platform/controls/Control.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "ui/controls/ListRows.h"

void CVelListCtrl::DrawItem(plat::Painter& p, int item, const plat::Rect& row) {
  // A row shows as selected only when its state says so and ShowsSelection allows it.
  bool selected = (GetItemState(item, plat::LVIS_SELECTED) != 0) && ShowsSelection();
  // Unselected rows alternate, with odd indexes in kOddRow and even ones in white.
  p.FillRect(row, selected ? plat::theme::kHighlight : (item % 2) ? kOddRow : plat::Rgb(255, 255, 255));
  p.SetTextColor(selected ? plat::theme::kHighlightText : plat::theme::kText);
  p.SetBkMode(plat::TRANSPARENT);
  int inset = plat::ScaleForDpi(5);
  int x = row.left;
  for (int c = 0; c < GetColumnCount(); ++c) {
    int w = GetColumnWidth(c);
    // Each cell runs from the running x across its column's width, with the inset on the left and
    // half of it on the right.
    p.DrawText(GetItemText(item, c), plat::Rect{x + inset, row.top, x + w - inset / 2, row.bottom},
               plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_NOPREFIX | plat::DT_END_ELLIPSIS |
                   AlignOf(ColumnFormat(c)));
    x += w;
  }
}

void CVelListCtrl::OnLButtonDown(plat::Point pt, plat::WParam keys) {
  touch_ = pt;
  plat::ListView::OnLButtonDown(pt, keys);
  // A press on the rows (not on a bar or the header) drags the content.
  fingerDown_ = RowArea().Contains(pt) && plat::GetCapture() != GetHwnd();
  if (fingerDown_) plat::SetCapture(GetHwnd());
}

void CVelListCtrl::OnMouseMove(plat::Point pt, plat::WParam keys) {
  if (!fingerDown_ || !(keys & plat::MK_LBUTTON)) {
    plat::ListView::OnMouseMove(pt, keys);
    return;
  }
  int h = RowHeight();
  int rows = FingerScrollRows(touch_.y, pt.y, h);
  // Moving the stylus right scrolls left by the same pixels. touch_.x becomes the new x, while
  // touch_.y moves only by the rows Scroll reports, so the remainder carries over.
  int scrolled = Scroll(touch_.x - pt.x, rows);
  touch_ = {pt.x, AdvanceTouchPoint(touch_.y, scrolled, h)};
}

void CVelListCtrl::OnLButtonUp(plat::Point pt, plat::WParam keys) {
  if (fingerDown_) {
    // Capture is released before the base handler sees the release.
    fingerDown_ = false;
    plat::ReleaseCapture();
  }
  plat::ListView::OnLButtonUp(pt, keys);
}
