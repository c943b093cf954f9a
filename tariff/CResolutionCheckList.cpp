/*
 * Paints a ListBox with a check box per row instead of a highlight, and reads back the selected
 * rows as their texts.
 */
#include "tariff/CResolutionCheckList.h"

#include <algorithm>

#include "platform/win/Paint.h"
#include "platform/win/Screen.h"

std::vector<std::u16string> CResolutionCheckList::CheckedTexts() const {
  std::vector<std::u16string> texts;
  for (int i = 0; i < GetCount(); ++i)
    if (GetSel(i)) texts.push_back(GetString(i));
  return texts;
}

void CResolutionCheckList::OnPaint(plat::Painter& p, const plat::Rect&) {
  using namespace plat;
  Rect r = ClientRect();
  p.FillRect(r, theme::kWindow);
  DrawFrame(p, r, HasFocus());
  p.SetClip({1, 1, r.right - 1, r.bottom - 1});
  p.SetBkMode(TRANSPARENT);
  // Rows as tall as the list box lays them out, so taps land where drawn.
  const int h = ScaleForDpi(theme::kRowHeight);
  const int box = std::min(h - 4, ScaleForDpi(theme::kCheckSize));
  const Color ink = IsEnabled() ? theme::kText : theme::kGrayText;
  // Painting starts at the top visible row and stops once a row would begin below the client area.
  for (int i = GetTopIndex(), y = 1; i < GetCount() && y < r.bottom; ++i, y += h) {
    // The box centred in a square of the row's height at the left.
    const int bx = 1 + (h - box) / 2, by = y + (h - box) / 2;
    const Rect square{bx, by, bx + box, by + box};
    p.FillRect(square, theme::kWindow);
    p.FrameRect(square, ink);
    if (GetSel(i)) {
      const int w = std::max(2, box / 6);
      p.Line(bx + box / 5, by + box / 2, bx + box * 2 / 5, by + box * 3 / 4, ink, w);
      p.Line(bx + box * 2 / 5, by + box * 3 / 4, bx + box * 4 / 5, by + box / 4, ink, w);
    }
    p.SetTextColor(ink);
    p.DrawText(GetString(i), Rect{1 + h, y, r.right - 2, y + h},
               DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}
