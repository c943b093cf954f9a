/*
 * Draws static text with its own colour, background and font. With SS_NOTIFY it reports taps, and
 * Return or Space when it can take focus, as STN_CLICKED.
 */
#include "platform/controls/StaticText.h"

#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace plat {

void StaticText::SetTextColor(Color c) {
  textColor_ = c;
  Redraw();
}

void StaticText::SetBackground(Color c) {
  background_ = c;
  Redraw();
}

void StaticText::SetFont(const Font& f) {
  font_ = f;
  hasFont_ = true;
  Redraw();
}

void StaticText::OnPaint(Painter& p, const Rect&) {
  Rect r = ClientRect();
  // With kNoBrush as the background, the fill is skipped.
  if (background_ != kNoBrush) p.FillRect(r, background_);
  if (hasFont_) p.SelectFont(font_);
  std::uint32_t style = GetStyle();
  std::uint32_t format = DT_WORDBREAK | DT_NOPREFIX;
  // The low two bits are the alignment: 0 is left, 1 is centre and 2 is right. A value of 3
  // matches neither and draws left.
  if ((style & 0x3) == SS_CENTER) format |= DT_CENTER;
  if ((style & 0x3) == SS_RIGHT) format |= DT_RIGHT;
  p.SetBkMode(TRANSPARENT);
  p.SetTextColor(IsEnabled() ? textColor_ : theme::kGrayText);
  p.DrawText(GetText(), r, format);
  if (HasFocus()) p.FrameRect(r, theme::kHighlight);
}

bool StaticText::WantsFocus() const {
  std::uint32_t style = GetStyle();
  // Focus needs both SS_NOTIFY and WS_TABSTOP, so plain labels are passed over.
  return CanFocus() && (style & SS_NOTIFY) && (style & WS_TABSTOP);
}

bool StaticText::OnKeyDown(std::uint32_t vk) {
  if ((vk == VK_RETURN || vk == VK_SPACE) && WantsFocus()) {
    NotifyCommand(STN_CLICKED);
    return true;
  }
  return Control::OnKeyDown(vk);
}

void StaticText::OnLButtonUp(Point pt, WParam) {
  // A tap needs only SS_NOTIFY and no WS_TABSTOP, and it counts only if released inside the text.
  if ((GetStyle() & SS_NOTIFY) && ClientRect().Contains(pt)) NotifyCommand(STN_CLICKED);
}

}  // namespace plat
