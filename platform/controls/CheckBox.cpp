/*
 * Draws a check box and toggles it on a release inside it or on Space; every toggle repaints and
 * sends BN_CLICKED, while SetCheck changes the state silently. checked_ is the only state, and
 * OnPaint draws the box, tick and text from it.
 */
#include "platform/controls/CheckBox.h"

#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"

namespace plat {

void CheckBox::SetCheck(int state) {
  // Any value other than BST_CHECKED clears the check; an unchanged state is not repainted.
  bool checked = state == BST_CHECKED;
  if (checked == checked_) return;
  checked_ = checked;
  Redraw();
}

void CheckBox::Click() {
  checked_ = !checked_;
  Redraw();
  NotifyCommand(BN_CLICKED);
}

bool CheckBox::WantsFocus() const { return CanFocus(); }

void CheckBox::OnPaint(Painter& p, const Rect&) {
  Rect r = ClientRect();
  p.FillRect(r, theme::kWindow);
  int s = ScaleForDpi(theme::kCheckSize);
  // Centres the box vertically: a 20-pixel client height and a 12-pixel box give top 4.
  int top = (r.Height() - s) / 2;
  Rect box{2, top, 2 + s, top + s};
  Color ink = IsEnabled() ? theme::kText : theme::kGrayText;
  p.FillRect(box, theme::kWindow);
  p.FrameRect(box, ink);
  if (checked_) {
    int w = ScaleForDpi(2);
    // The tick is two strokes meeting s/4 above the box bottom: a short one from the left middle,
    // a long one up to near the top right.
    p.Line(box.left + s / 5, box.top + s / 2, box.left + s * 2 / 5, box.bottom - s / 4, ink, w);
    p.Line(box.left + s * 2 / 5, box.bottom - s / 4, box.right - s / 5, box.top + s / 5, ink, w);
  }
  Rect text{box.right + ScaleForDpi(4), 0, r.right, r.bottom};
  p.SetBkMode(TRANSPARENT);
  p.SetTextColor(ink);
  p.DrawText(GetText(), text, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (HasFocus()) p.FrameRect(r, theme::kHighlight);
}

// There is no press state, so any release inside toggles.
void CheckBox::OnLButtonUp(Point pt, WParam) {
  if (ClientRect().Contains(pt)) Click();
}

bool CheckBox::OnKeyDown(std::uint32_t vk) {
  if (vk == VK_SPACE) {
    Click();
    return true;
  }
  return Control::OnKeyDown(vk);
}

}  // namespace plat
