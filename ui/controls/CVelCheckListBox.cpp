/*
 * Draws a multiple-selection list box as a check list, in which the list box's own selection for a
 * row is its tick. Rows have one height. The first shown row (top_) and the focused row (caret_)
 * are kept here and scrolled minimally by ShowRow. Taps and Space go through Toggle, which flips
 * the selection, moves the focus, scrolls, repaints and sends LBN_SELCHANGE. The tick icons load
 * on the first paint; when they are missing, a drawn box with a tick is used instead.
 */
#include "ui/controls/CVelCheckListBox.h"

#include <algorithm>

#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Window.h"
#include "platform/win/Resource.h"
#include "platform/win/Screen.h"
#include "ui/controls/ListRows.h"

namespace {

// The system font's line height, measured once.
int FontHeight() {
  // The height is measured once per process, and later font changes are not seen.
  static const int height = [] {
    plat::MemorySurface s(4, 4);
    s.GetPainter().SelectFont(plat::GetSystemFont());
    return s.GetPainter().GetTextExtent(u"国Ag").cy;
  }();
  return height;
}

int IconSize() { return plat::ScaleForDpi(16); }

}  // namespace

// The icons are freed with DestroyIcon when the unique_ptrs that hold them release them.
void CVelCheckListBox::IconDeleter::operator()(plat::Image* i) const { plat::DestroyIcon(i); }

CVelCheckListBox::CVelCheckListBox() = default;
CVelCheckListBox::~CVelCheckListBox() = default;

bool CVelCheckListBox::CreateCheckList(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style) {
  return CreateControl(parent, id, rect, style | plat::LBS_MULTIPLESEL);
}

int CVelCheckListBox::RowHeight() const {
  // Whichever is larger, the font's check-list row height or the icon plus 4 scaled pixels, wins.
  return std::max(CheckListRowHeight(FontHeight()), IconSize() + plat::ScaleForDpi(4));
}

// The 2 frame pixels are left out, and at least one row always counts as visible.
int CVelCheckListBox::VisibleRowCount() const { return std::max(1, (ClientRect().Height() - 2) / RowHeight()); }

int CVelCheckListBox::RowFromPoint(plat::Point client) const {
  // Row 0 starts below the 1-pixel frame: with a row height of 20, y = 45 and top_ = 3, the row is
  // 3 + 44 / 20 = 5, and a row at or past the count gives LB_ERR.
  if (client.y < 1) return plat::LB_ERR;
  int i = top_ + (client.y - 1) / RowHeight();
  return i < GetCount() ? i : plat::LB_ERR;
}

void CVelCheckListBox::ShowRow(int index) {
  // Only the distance needed is scrolled: a row above the view becomes the top row, and a row
  // below it becomes the bottom row.
  if (index < top_) top_ = index;
  else if (index >= top_ + VisibleRowCount()) top_ = index - VisibleRowCount() + 1;
}

void CVelCheckListBox::Toggle(int index) {
  // LB_ERR from RowFromPoint and a caret_ of -1 are both ignored here.
  if (index < 0 || index >= GetCount()) return;
  caret_ = index;
  // Only this row's selection flips, because the list has multiple selection.
  SetSel(index, !GetSel(index));
  ShowRow(index);
  Redraw();
  NotifyCommand(plat::LBN_SELCHANGE);
}

void CVelCheckListBox::LoadIcons() {
  // The flag is set before loading, so icons that fail to load stay null and are not tried again,
  // and the drawn box is used instead.
  if (iconsLoaded_) return;
  iconsLoaded_ = true;
  plat::Instance module = plat::GetModuleHandle();
  ticked_.reset(plat::LoadIcon(module, kIconChecked, IconSize(), IconSize()));
  unticked_.reset(plat::LoadIcon(module, kIconUnchecked, IconSize(), IconSize()));
}

// Without the program's icons: a framed box with a tick.
void CVelCheckListBox::DrawCheck(plat::Painter& p, const plat::Rect& square, bool checked) {
  plat::Image* icon = checked ? ticked_.get() : unticked_.get();
  if (icon) {
    // An icon is centered in the check square.
    p.DrawImage(square.left + (square.Width() - icon->Width()) / 2, square.top + (square.Height() - icon->Height()) / 2,
                *icon);
    return;
  }
  int box = plat::ScaleForDpi(plat::theme::kCheckSize);
  int x = square.left + (square.Width() - box) / 2, y = square.top + (square.Height() - box) / 2;
  plat::Rect r{x, y, x + box, y + box};
  p.FillRect(r, plat::theme::kWindow);
  p.FrameRect(r, plat::theme::kText);
  if (checked) {
    int w = std::max(1, plat::ScaleForDpi(2));
    // The tick's three points fall at fractions of the box: for a 12-pixel box they are (2, 6),
    // (4, 9) and (9, 3) from its corner.
    p.Line(x + box / 5, y + box / 2, x + box * 2 / 5, y + box * 3 / 4, plat::theme::kText, w);
    p.Line(x + box * 2 / 5, y + box * 3 / 4, x + box * 4 / 5, y + box / 4, plat::theme::kText, w);
  }
}

void CVelCheckListBox::OnPaint(plat::Painter& p, const plat::Rect&) {
  LoadIcons();
  plat::Rect r = ClientRect();
  p.FillRect(r, plat::theme::kWindow);
  DrawFrame(p, r, HasFocus());
  // Rows may have been removed in the list box underneath, so top_ is pulled back to 0 through
  // count - 1 before drawing.
  top_ = std::clamp(top_, 0, std::max(0, GetCount() - 1));
  p.SetClip({1, 1, r.right - 1, r.bottom - 1});
  p.SelectFont(plat::GetSystemFont());
  p.SetBkMode(plat::TRANSPARENT);
  int h = RowHeight();
  for (int i = top_, y = 1; i < GetCount() && y < r.bottom; ++i, y += h) {
    plat::Rect row{1, y, r.right - 1, y + h};
    // The check square is as wide as the row is high, and the text starts after it.
    DrawCheck(p, {row.left, row.top, row.left + h, row.bottom}, GetSel(i));
    p.SetTextColor(IsEnabled() ? plat::theme::kText : plat::theme::kGrayText);
    plat::Rect text{row.left + h, row.top, row.right - 2, row.bottom};
    p.DrawText(GetString(i), text, plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX | plat::DT_END_ELLIPSIS);
    if (HasFocus() && i == caret_) p.FrameRect(row, plat::theme::kGrayText);
  }
}

void CVelCheckListBox::OnLButtonDown(plat::Point pt, plat::WParam) {
  // A tap first takes focus, and a tap below the last row toggles nothing.
  if (!HasFocus()) plat::SetFocus(GetHwnd());
  Toggle(RowFromPoint(pt));
}

bool CVelCheckListBox::OnKeyDown(std::uint32_t vk) {
  int n = GetCount();
  switch (vk) {
    case plat::VK_UP:
    case plat::VK_DOWN: {
      // With no focused row yet, either arrow goes to row 0.
      int next = caret_ < 0 ? 0 : caret_ + (vk == plat::VK_UP ? -1 : 1);
      // Past the first or last row, or in an empty list, the key goes to the base control.
      if (n == 0 || next < 0 || next >= n) return plat::Control::OnKeyDown(vk);  // on to the next control
      caret_ = next;
      ShowRow(next);
      Redraw();
      return true;
    }
    case plat::VK_SPACE:
      Toggle(caret_);
      return true;
    default:
      return plat::Control::OnKeyDown(vk);
  }
}
