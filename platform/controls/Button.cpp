/*
 * Draws a push button and turns a press and release inside it, or Space or Return, into BN_CLICKED
 * sent to the parent through NotifyCommand. pressed_ is set by the press, which also takes the
 * capture so the release arrives even off the button, and is cleared by the release; OnPaint picks
 * the face and text colours from it.
 */
#include "platform/controls/Button.h"

#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace plat {

void Button::Click() { NotifyCommand(BN_CLICKED); }

void Button::SetTextColor(Color c) {
  textColor_ = c;
  Redraw();
}

// Focusable whenever enabled and visible, even without WS_TABSTOP, which the base WantsFocus
// requires.
bool Button::WantsFocus() const { return CanFocus(); }

void Button::OnPaint(Painter& p, const Rect&) {
  Rect r = ClientRect();
  p.FillRect(r, pressed_ ? theme::kHighlight : theme::kFace);
  p.FrameRect(r, HasFocus() ? theme::kHighlight : theme::kFrame, HasFocus() ? 2 : 1);
  p.SetBkMode(TRANSPARENT);
  p.SetTextColor(!IsEnabled() ? theme::kGrayText : pressed_ ? theme::kHighlightText : textColor_);
  p.DrawText(GetText(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void Button::OnLButtonDown(Point, WParam) {
  pressed_ = true;
  SetCapture(GetHwnd());
  Redraw();
}

void Button::OnLButtonUp(Point pt, WParam) {
  // A release that no press on this button started changes nothing.
  if (!pressed_) return;
  pressed_ = false;
  if (GetCapture() == GetHwnd()) ReleaseCapture();
  Redraw();
  // A stylus dragged off before release pops the face back up but sends no click.
  if (ClientRect().Contains(pt)) Click();
}

bool Button::OnKeyDown(std::uint32_t vk) {
  if (vk == VK_SPACE || vk == VK_RETURN) {
    Click();
    return true;
  }
  return Control::OnKeyDown(vk);
}

}  // namespace plat
