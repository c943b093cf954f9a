/*
 * Holds the rows in a vector, with caret_ as the focused row and top_ as the first row shown. In
 * single selection caret_ follows the one selected row; with LBS_MULTIPLESEL it moves on its own
 * and each row keeps its own selected flag. Changes from code go through SetCurSel and SetSel and
 * only redraw. Taps and keys go through UserSelect, which also scrolls the row into view and sends
 * LBN_SELCHANGE.
 */
#include "platform/controls/ListBox.h"

#include <algorithm>

#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"

namespace plat {

bool ListBox::Multi() const { return (GetStyle() & LBS_MULTIPLESEL) != 0; }
int ListBox::RowHeight() const { return ScaleForDpi(theme::kRowHeight); }
// The 2 pixels are the frame at top and bottom. At least one row counts as visible, even in a
// control too short for one.
int ListBox::VisibleRows() const { return std::max(1, (ClientRect().Height() - 2) / RowHeight()); }
bool ListBox::WantsFocus() const { return CanFocus(); }

int ListBox::AddString(std::u16string_view text) { return InsertString(-1, text); }

int ListBox::InsertString(int index, std::u16string_view text) {
  if (index < 0 || index > GetCount()) index = GetCount();
  rows_.insert(rows_.begin() + index, Row{std::u16string(text), 0, false});
  // The focused row shifts down with its text; caret_ -1 stays -1 because index is never negative
  // here.
  if (caret_ >= index) ++caret_;
  Redraw();
  return index;
}

int ListBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return LB_ERR;
  rows_.erase(rows_.begin() + index);
  // Deleting the focused row leaves no focus rather than moving it to a neighbour.
  if (caret_ == index) caret_ = -1;
  else if (caret_ > index) --caret_;
  // Keeps the top row within the remaining rows, and at 0 when the list is empty.
  top_ = std::clamp(top_, 0, std::max(0, GetCount() - 1));
  Redraw();
  return GetCount();
}

void ListBox::ResetContent() {
  rows_.clear();
  caret_ = -1;
  top_ = 0;
  Redraw();
}

std::u16string ListBox::GetString(int index) const {
  return index >= 0 && index < GetCount() ? rows_[index].text : std::u16string();
}

bool ListBox::SetItemData(int index, LParam data) {
  if (index < 0 || index >= GetCount()) return false;
  rows_[index].data = data;
  return true;
}

LParam ListBox::GetItemData(int index) const {
  return index >= 0 && index < GetCount() ? rows_[index].data : LB_ERR;
}

int ListBox::GetCurSel() const {
  // Under LBS_MULTIPLESEL the focused row stands for the current selection, whether or not it is
  // selected.
  if (Multi()) return caret_;
  for (int i = 0; i < GetCount(); ++i)
    if (rows_[i].selected) return i;
  return LB_ERR;
}

bool ListBox::SetCurSel(int index) {
  // Index -1 clears every row and the focus, and returns false.
  if (index >= GetCount()) return false;
  for (Row& r : rows_) r.selected = false;
  caret_ = index;
  if (index >= 0) {
    rows_[index].selected = true;
    EnsureVisible(index);
  }
  Redraw();
  return index >= 0;
}

bool ListBox::GetSel(int index) const { return index >= 0 && index < GetCount() && rows_[index].selected; }

bool ListBox::SetSel(int index, bool selected) {
  if (index == -1) {  // every row
    for (Row& r : rows_) r.selected = selected;
  } else if (index < 0 || index >= GetCount()) {
    return false;
  } else {
    // In single selection, selecting a row first clears the others; clearing a row never touches
    // them.
    if (!Multi() && selected)
      for (Row& r : rows_) r.selected = false;
    rows_[index].selected = selected;
  }
  Redraw();
  return true;
}

int ListBox::GetSelCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.selected; }));
}

std::vector<int> ListBox::GetSelItems() const {
  std::vector<int> out;
  for (int i = 0; i < GetCount(); ++i)
    if (rows_[i].selected) out.push_back(i);
  return out;
}

void ListBox::SetTopIndex(int index) {
  // The largest top keeps a full page shown: 20 rows with 8 visible clamp top_ to 0..12.
  top_ = std::clamp(index, 0, std::max(0, GetCount() - VisibleRows()));
  Redraw();
}

void ListBox::EnsureVisible(int index) {
  if (index < top_) top_ = index;
  else if (index >= top_ + VisibleRows()) top_ = index - VisibleRows() + 1;
}

int ListBox::ItemFromPoint(Point client) const {
  if (client.y < 1) return LB_ERR;
  // y 1 is the first pixel below the frame. With rows 20 high, y 45 and top_ 3 give row 3 + 44/20
  // = 5.
  int i = top_ + (client.y - 1) / RowHeight();
  return i < GetCount() ? i : LB_ERR;
}

void ListBox::UserSelect(int index) {
  if (index < 0 || index >= GetCount()) return;
  if (Multi()) {
    caret_ = index;
    rows_[index].selected = !rows_[index].selected;
  } else {
    // A tap on the row that is already selected and focused changes nothing and sends no
    // notification.
    if (rows_[index].selected && caret_ == index) return;
    for (Row& r : rows_) r.selected = false;
    rows_[index].selected = true;
    caret_ = index;
  }
  EnsureVisible(index);
  Redraw();
  NotifyCommand(LBN_SELCHANGE);
}

void ListBox::OnPaint(Painter& p, const Rect&) {
  Rect r = ClientRect();
  p.FillRect(r, theme::kWindow);
  DrawFrame(p, r, HasFocus());
  p.SetClip({1, 1, r.right - 1, r.bottom - 1});
  p.SetBkMode(TRANSPARENT);
  int h = RowHeight();
  for (int i = top_, y = 1; i < GetCount() && y < r.bottom; ++i, y += h) {
    Rect row{1, y, r.right - 1, y + h};
    bool sel = rows_[i].selected;
    if (sel) p.FillRect(row, theme::kHighlight);
    // The focus frame marks the caret only in multiple selection, where the caret can differ from
    // the selected rows.
    if (HasFocus() && i == caret_ && Multi()) p.FrameRect(row, theme::kText);
    p.SetTextColor(sel ? theme::kHighlightText : IsEnabled() ? theme::kText : theme::kGrayText);
    Rect text{row.left + ScaleForDpi(3), row.top, row.right - 2, row.bottom};
    p.DrawText(rows_[i].text, text, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

void ListBox::OnLButtonDown(Point pt, WParam) {
  int i = ItemFromPoint(pt);
  if (i == LB_ERR) return;
  // In single selection, a tap on the selected row is taken as a double tap and leaves the
  // selection alone.
  if (!Multi() && rows_[i].selected) {
    NotifyCommand(LBN_DBLCLK);
    return;
  }
  UserSelect(i);
}

bool ListBox::OnKeyDown(std::uint32_t vk) {
  int n = GetCount();
  int cur = Multi() ? caret_ : GetCurSel();
  switch (vk) {
    case VK_UP:
    case VK_DOWN: {
      // With no focused row, the first key lands on row 0 whichever the direction.
      int next = cur < 0 ? 0 : cur + (vk == VK_UP ? -1 : 1);
      if (n == 0 || next < 0 || next >= n) return Control::OnKeyDown(vk);  // at an end: next control
      // In multiple selection, Up and Down move only the focus; Space then toggles the row.
      if (Multi()) {
        caret_ = next;
        EnsureVisible(next);
        Redraw();
      } else {
        UserSelect(next);
      }
      return true;
    }
    case VK_SPACE:
      if (Multi() && caret_ >= 0) UserSelect(caret_);
      return true;
    case VK_RETURN:
      // Return acts only when there is a current row; otherwise the base class handles it.
      if (cur >= 0) {
        NotifyCommand(LBN_DBLCLK);
        return true;
      }
      return Control::OnKeyDown(vk);
    default:
      return Control::OnKeyDown(vk);
  }
}

}  // namespace plat
