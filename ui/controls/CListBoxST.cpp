/*
 * A list box whose rows wrap their text over as many lines as needed and carry an optional image
 * and a disabled flag, both kept in data_ in step with the base list's rows. Because rows differ
 * in height, positions are found by summing RowHeight from top_, the list's own scroll index, for
 * each paint, hit test and scroll. Taps, and Up and Down in single-select mode, go through TapRow.
 * In multi-select mode a caret_ moves apart from the selection, and Space toggles the row under
 * it.
 */
#include "ui/controls/CListBoxST.h"

#include <algorithm>

#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "ui/controls/ListRows.h"

namespace {

constexpr std::uint32_t kTextFormat = plat::DT_WORDBREAK | plat::DT_NOPREFIX;

int WrappedHeight(std::u16string_view text, int width) {
  plat::MemorySurface s(4, 4);
  plat::Painter& p = s.GetPainter();
  p.SelectFont(plat::GetSystemFont());
  plat::Rect r{0, 0, std::max(1, width), 0};
  // Measures on a scratch surface. Empty text is measured as a space so that an empty row still
  // gets one line's height.
  p.DrawText(text.empty() ? std::u16string_view(u" ") : text, r, kTextFormat | plat::DT_CALCRECT);
  return r.Height();
}

}  // namespace

bool CListBoxST::Multi() const { return (GetStyle() & plat::LBS_MULTIPLESEL) != 0; }

void CListBoxST::SetImageList(std::vector<const plat::Image*> images, int cx, int cy) {
  images_ = std::move(images);
  // Without images the icon size counts as 0, so the text starts 3 pixels in.
  iconCx_ = images_.empty() ? 0 : cx;
  iconCy_ = images_.empty() ? 0 : cy;
  Redraw();
}

int CListBoxST::AddString(std::u16string_view text, int image, std::uint32_t flags) {
  return InsertString(-1, text, image, flags);
}

int CListBoxST::InsertString(int index, std::u16string_view text, int image, std::uint32_t flags) {
  // Brings data_ up to the row count first, which covers rows added without it, then inserts at
  // the position the base list chose.
  data_.resize(static_cast<std::size_t>(GetCount()));
  int at = plat::ListBox::InsertString(index, text);
  data_.insert(data_.begin() + at, RowData{image, flags});
  // A caret on or after the new row follows it down.
  if (caret_ >= at) ++caret_;
  return at;
}

int CListBoxST::DeleteString(int index) {
  int left = plat::ListBox::DeleteString(index);
  if (left == plat::LB_ERR) return left;
  if (index < static_cast<int>(data_.size())) data_.erase(data_.begin() + index);
  // The caret is dropped along with its row; a caret below it moves up one.
  if (caret_ == index) caret_ = -1;
  else if (caret_ > index) --caret_;
  return left;
}

void CListBoxST::ResetContent() {
  plat::ListBox::ResetContent();
  data_.clear();
  top_ = 0;
  caret_ = -1;
}

bool CListBoxST::SetItemImage(int index, int image) {
  if (index < 0 || index >= GetCount()) return false;
  // Resized so that any valid row index has an entry.
  data_.resize(static_cast<std::size_t>(GetCount()));
  data_[index].image = image;
  Redraw();
  return true;
}

int CListBoxST::GetItemImage(int index) const {
  return index >= 0 && index < static_cast<int>(data_.size()) ? data_[index].image : -1;
}

bool CListBoxST::SetItemDisabled(int index, bool disabled) {
  if (index < 0 || index >= GetCount()) return false;
  data_.resize(static_cast<std::size_t>(GetCount()));
  data_[index].flags = disabled ? (data_[index].flags | kRowDisabled) : (data_[index].flags & ~kRowDisabled);
  Redraw();
  return true;
}

bool CListBoxST::IsItemDisabled(int index) const {
  return index >= 0 && index < static_cast<int>(data_.size()) && (data_[index].flags & kRowDisabled) != 0;
}

int CListBoxST::TextLeft() const { return iconCx_ > 0 ? iconCx_ + 6 : 3; }

int CListBoxST::RowHeight(int index) const {
  // The client width less 2 for the frame, the text's left offset, and 2 on the right: a 240-pixel
  // client with 16-pixel icons wraps at 240 - 2 - 22 - 2 = 214.
  int width = ClientRect().Width() - 2 - TextLeft() - 2;
  return IconListRowHeight(WrappedHeight(GetString(index), width), iconCy_);
}

plat::Rect CListBoxST::RowRect(int index) const {
  // Rows above top_ or past the end get an empty rect; any other row costs a sum over every row
  // from top_.
  if (index < top_ || index >= GetCount()) return {};
  int y = 1;
  for (int i = top_; i < index; ++i) y += RowHeight(i);
  return {1, y, ClientRect().right - 1, y + RowHeight(index)};
}

int CListBoxST::RowFromPoint(plat::Point client) const {
  if (client.y < 1) return plat::LB_ERR;
  int bottom = ClientRect().bottom;
  // The walk stops at the client's bottom, so a point under the last row shown misses.
  for (int i = top_, y = 1; i < GetCount() && y < bottom; ++i) {
    int h = RowHeight(i);
    if (client.y < y + h) return i;
    y += h;
  }
  return plat::LB_ERR;
}

void CListBoxST::ShowRow(int index) {
  if (index < 0 || index >= GetCount()) return;
  if (index < top_) {
    top_ = index;
    return;
  }
  int room = ClientRect().Height() - 2;
  auto fits = [&] {
    int used = 0;
    for (int i = top_; i <= index; ++i) used += RowHeight(i);
    return used <= room;
  };
  while (top_ < index && !fits()) ++top_;
}

void CListBoxST::TapRow(int index) {
  if (index < 0 || index >= GetCount()) return;
  // In multi-select mode a tap toggles the row and never reports a double tap.
  if (Multi()) {
    SetSel(index, !GetSel(index));
  } else {
    if (GetSel(index)) {
      // A second tap on the selected row is a double tap, unless the row
      // is disabled.
      if (!IsItemDisabled(index)) NotifyCommand(plat::LBN_DBLCLK);
      return;
    }
    // A disabled row can still be selected; only its double tap is withheld.
    SetCurSel(index);
  }
  caret_ = index;
  ShowRow(index);
  Redraw();
  NotifyCommand(plat::LBN_SELCHANGE);
}

void CListBoxST::DrawItem(plat::Painter& p, int index, const plat::Rect& row, bool selected, bool focused) {
  bool disabled = IsItemDisabled(index) || !IsEnabled();
  p.FillRect(row, selected ? plat::theme::kHighlight : plat::theme::kWindow);
  int image = GetItemImage(index);
  if (image >= 0 && image < static_cast<int>(images_.size()) && images_[image])
    p.DrawImage(row.left + 3, row.top + 2, *images_[image]);
  // Grey for a disabled row wins over the highlight text colour.
  p.SetTextColor(disabled ? plat::theme::kGrayText : selected ? plat::theme::kHighlightText : plat::theme::kText);
  plat::Rect text{row.left + TextLeft(), row.top + 2, row.right - 2, row.bottom - 2};
  p.DrawText(GetString(index), text, kTextFormat);
  if (focused && !disabled) p.FrameRect(row, plat::theme::kText);
}

void CListBoxST::OnPaint(plat::Painter& p, const plat::Rect&) {
  plat::Rect r = ClientRect();
  p.FillRect(r, plat::theme::kWindow);
  DrawFrame(p, r, HasFocus());
  top_ = std::clamp(top_, 0, std::max(0, GetCount() - 1));
  p.SetClip({1, 1, r.right - 1, r.bottom - 1});
  p.SelectFont(plat::GetSystemFont());
  p.SetBkMode(plat::TRANSPARENT);
  // The focus frame follows the caret in multi-select mode and the selection otherwise.
  int focusRow = Multi() ? caret_ : GetCurSel();
  for (int i = top_, y = 1; i < GetCount() && y < r.bottom; ++i) {
    int h = RowHeight(i);
    DrawItem(p, i, {1, y, r.right - 1, y + h}, GetSel(i), HasFocus() && i == focusRow);
    y += h;
  }
}

void CListBoxST::OnLButtonDown(plat::Point pt, plat::WParam) {
  if (!HasFocus()) plat::SetFocus(GetHwnd());
  TapRow(RowFromPoint(pt));
}

bool CListBoxST::OnKeyDown(std::uint32_t vk) {
  int n = GetCount();
  int cur = Multi() ? caret_ : GetCurSel();
  switch (vk) {
    case plat::VK_UP:
    case plat::VK_DOWN: {
      int next = cur < 0 ? 0 : cur + (vk == plat::VK_UP ? -1 : 1);
      if (n == 0 || next < 0 || next >= n) return plat::Control::OnKeyDown(vk);
      if (Multi()) {
        // Multi-select moves only the caret; Space then toggles the row.
        caret_ = next;
        ShowRow(next);
        Redraw();
      } else {
        TapRow(next);
      }
      return true;
    }
    case plat::VK_SPACE:
      if (Multi()) TapRow(caret_);
      return true;
    case plat::VK_RETURN:
      if (cur >= 0 && !IsItemDisabled(cur)) {
        NotifyCommand(plat::LBN_DBLCLK);
        return true;
      }
      // A disabled current row still consumes the key; with no current row the key goes to the
      // base control.
      return cur >= 0 || plat::Control::OnKeyDown(vk);
    default:
      return plat::Control::OnKeyDown(vk);
  }
}
