/*
 * Paints a page title on a white fill: the window text in black, in the system font, on one line
 * aligned as the control's alignment says, with a gradient line along the bottom pixel row.
 */
#include "ui/controls/CVelCETitleBar.h"

#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "ui/controls/Gradient.h"

void CVelCETitleBar::Draw(plat::Painter& p, int width, int height) {
  p.FillRect({0, 0, width, height}, plat::Rgb(255, 255, 255));
  std::uint32_t align = Alignment();
  std::uint32_t format = plat::DT_SINGLELINE | plat::DT_BOTTOM | plat::DT_NOPREFIX;
  // Any alignment other than center or right adds no horizontal flag, so the text is drawn from
  // the left edge.
  if (align == kSsCenter) format |= plat::DT_CENTER;
  if (align == kSsRight) format |= plat::DT_RIGHT;
  p.SetBkMode(plat::TRANSPARENT);
  p.SetTextColor(0);
  p.SelectFont(plat::GetSystemFont());
  // The text's bottom sits 4 pixels above the control's bottom edge.
  p.DrawText(plat::GetWindowText(GetHwnd()), plat::Rect{0, 0, width, height - 4}, format);
  // The gradient takes the same alignment as the text.
  PaintGradientLine(p, 0, height - 1, width, false, align);
}
