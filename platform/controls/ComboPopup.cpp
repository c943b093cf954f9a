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
  hot_ = owner_.GetCurSel();
  if (!Create(WS_EX_TOPMOST, u"ComboLBox", u"", WS_POPUP | WS_VISIBLE, screenRect, owner_.GetHwnd(), 0))
    return false;
  BringWindowToTop(GetHwnd());
  return true;
}

void ComboPopup::Close(int choice) {
  choice_ = choice;
  done_ = true;
}

void ComboPopup::OnPaint(Painter& p, const Rect&) {
  Rect r;
  GetClientRect(GetHwnd(), r);
  p.FillRect(r, theme::kWindow);
  p.FrameRect(r, theme::kText);
  p.SetBkMode(TRANSPARENT);
  int h = RowHeight();
  for (int i = 0, y = 1; i < owner_.GetCount() && y < r.bottom; ++i, y += h) {
    Rect row{1, y, r.right - 1, y + h};
    if (i == hot_) p.FillRect(row, theme::kHighlight);
    p.SetTextColor(i == hot_ ? theme::kHighlightText : theme::kText);
    p.DrawText(owner_.GetLBText(i), Rect{row.left + ScaleForDpi(3), row.top, row.right, row.bottom},
               DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

void ComboPopup::OnLButtonUp(Point pt, WParam) {
  Rect r;
  GetClientRect(GetHwnd(), r);
  if (!r.Contains(pt)) return Close(CB_ERR);
  int i = (pt.y - 1) / RowHeight();
  Close(i < owner_.GetCount() ? i : CB_ERR);
}

bool ComboPopup::OnKeyDown(std::uint32_t vk) {
  int n = owner_.GetCount();
  switch (vk) {
    case VK_UP:
      hot_ = std::max(0, hot_ - 1);
      break;
    case VK_DOWN:
      hot_ = std::min(n - 1, hot_ + 1);
      break;
    case VK_RETURN:
      Close(hot_);
      return true;
    case VK_ESCAPE:
      Close(CB_ERR);
      return true;
    default:
      return true;
  }
  InvalidateRect(GetHwnd(), nullptr, false);
  return true;
}

}  // namespace plat
