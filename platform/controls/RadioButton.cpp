/*
 * Keeps a radio button's checked flag and draws its ring, dot and text. A release inside the
 * button or Space calls Click, which unchecks the rest of its group, checks this button and sends
 * BN_CLICKED to the parent.
 */
#include "platform/controls/RadioButton.h"

#include <algorithm>
#include <vector>

#include "platform/win/Automation.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

namespace plat {

void RadioButton::SetCheck(int state) {
  bool checked = state == BST_CHECKED;
  // Any state other than BST_CHECKED unchecks; an unchanged state skips the redraw.
  if (checked == checked_) return;
  checked_ = checked;
  Redraw();
}

void RadioButton::Click() {
  // The group is cleared before the check and the notification, so the parent's BN_CLICKED handler
  // sees the group's final state.
  ClearGroup();
  SetCheck(BST_CHECKED);
  NotifyCommand(BN_CLICKED);
}

// The group: the run of siblings around this one, cut at each WS_GROUP.
void RadioButton::ClearGroup() {
  std::vector<Hwnd> siblings = GetChildWindows(GetParentWindow());
  auto me = std::find(siblings.begin(), siblings.end(), GetHwnd());
  if (me == siblings.end()) return;
  auto first = me;
  while (first != siblings.begin() && !(GetWindowLong(*first, GWL_STYLE) & WS_GROUP)) --first;
  for (auto it = first; it != siblings.end(); ++it) {
    if (it != first && (GetWindowLong(*it, GWL_STYLE) & WS_GROUP)) break;
    if (*it == GetHwnd()) continue;
    // Siblings that are not RadioButton objects are left alone but still count as part of the run.
    if (auto* other = dynamic_cast<RadioButton*>(WindowObjectFromHandle(*it))) other->SetCheck(BST_UNCHECKED);
  }
}

bool RadioButton::WantsFocus() const { return CanFocus(); }

void RadioButton::OnPaint(Painter& p, const Rect&) {
  Rect r = ClientRect();
  p.FillRect(r, theme::kWindow);
  int s = ScaleForDpi(theme::kCheckSize);
  int top = (r.Height() - s) / 2;
  Color ink = IsEnabled() ? theme::kText : theme::kGrayText;
  // The ring and the dot, pixel by pixel.
  Rect box{2, top, 2 + s, top + s};
  int cx = box.left + s / 2, cy = box.top + s / 2, rad = s / 2;
  for (int dy = -rad; dy <= rad; ++dy)
    for (int dx = -rad; dx <= rad; ++dx) {
      int d = dx * dx + dy * dy;
      // A pixel is on the ring when its squared distance lies between (rad-1)² and rad², and in
      // the dot when it is within (rad/2)². For s = 13, rad is 6, so the ring covers distances 25
      // to 36 and the dot up to 9.
      if (d <= rad * rad && d >= (rad - 1) * (rad - 1)) p.SetPixel(cx + dx, cy + dy, ink);
      else if (checked_ && d <= (rad / 2) * (rad / 2)) p.SetPixel(cx + dx, cy + dy, ink);
    }
  Rect text{box.right + ScaleForDpi(4), 0, r.right, r.bottom};
  p.SetBkMode(TRANSPARENT);
  p.SetTextColor(ink);
  p.DrawText(GetText(), text, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (HasFocus()) p.FrameRect(r, theme::kHighlight);
}

void RadioButton::OnLButtonUp(Point pt, WParam) {
  // A release outside the button, after sliding off, does nothing.
  if (ClientRect().Contains(pt)) Click();
}

bool RadioButton::OnKeyDown(std::uint32_t vk) {
  if (vk == VK_SPACE) {
    Click();
    return true;
  }
  return Control::OnKeyDown(vk);
}

}  // namespace plat
