/*
 * Draws a bordered progress bar with an optional centred caption. SetPos clamps the value and
 * stores the caption, and each setter with a redraw flag invalidates the window. OnPaint renders
 * through Draw into an off-screen surface and copies it to the screen in one blit. Draw asks
 * ProgressBarRect for the bar's geometry and ChooseProgressTextColors for the caption's colours,
 * then paints what they return.
 */
#include "ui/controls/CVelProgressCtrl.h"

#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "ui/controls/ProgressMath.h"

bool CVelProgressCtrl::CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style) {
  // WS_CHILD is always added, so the control is created as a child of parent whatever bits style
  // carries.
  return Create(0, {}, {}, style | plat::WS_CHILD, rect, parent, static_cast<std::uint32_t>(id));
}

void CVelProgressCtrl::SetPos(double pos, std::u16string_view text, bool redraw) {
  pos_ = ClampProgress(pos);
  text_.assign(text);
  if (redraw) Redraw();
}

void CVelProgressCtrl::SetBarTextColor(plat::Color color, bool redraw) {
  text_color_ = color;
  if (redraw) Redraw();
}

void CVelProgressCtrl::SetColors(plat::Color back, plat::Color bar, plat::Color border) {
  back_ = back;
  bar_ = bar;
  border_ = border;
}

void CVelProgressCtrl::Redraw() {
  // Invalidates without asking for an erase; OnEraseBackground already skips erasing, and Draw
  // fills every pixel itself.
  if (GetHwnd()) plat::InvalidateRect(GetHwnd(), nullptr, false);
}

void CVelProgressCtrl::OnPaint(plat::Painter& p, const plat::Rect&) {
  plat::Rect client;
  if (!plat::GetClientRect(GetHwnd(), client) || client.IsEmpty()) return;
  plat::MemorySurface mem(client.Width(), client.Height());
  Draw(mem.GetPainter(), client.Width(), client.Height());
  p.Blit(0, 0, client.Width(), client.Height(), mem.GetPainter(), 0, 0);
}

void CVelProgressCtrl::Draw(plat::Painter& p, int width, int height) {
  plat::Rect all{0, 0, width, height};
  p.FillRect(all, border_);
  // The border colour shows only in this one-pixel frame. A control 2 pixels wide or high has an
  // empty inner rectangle and is painted as border only.
  plat::Rect inner{1, 1, width - 1, height - 1};
  if (inner.IsEmpty()) return;
  p.FillRect(inner, back_);
  bool vertical = orientation_ == kVertical;
  plat::Rect bar = ProgressBarRect(inner, pos_, vertical);
  if (!bar.IsEmpty()) p.FillRect(bar, bar_);
  if (text_.empty()) return;

  const std::uint32_t format = plat::DT_SINGLELINE | plat::DT_CENTER | plat::DT_VCENTER | plat::DT_NOPREFIX;
  p.SetBkMode(plat::TRANSPARENT);
  p.SelectFont(plat::GetSystemFont());
  plat::Size extent = p.GetTextExtent(text_);
  plat::Rect text{(width - extent.cx) / 2, (height - extent.cy) / 2, 0, 0};
  text.right = text.left + extent.cx;
  text.bottom = text.top + extent.cy;
  ProgressTextColors c = ChooseProgressTextColors(text, bar, vertical, text_color_, bar_, back_);
  if (!c.split) {
    p.SetTextColor(c.whole);
    p.DrawText(text_, all, format);
    return;
  }
  // Each part in the colour of the other side, clipped at the bar's edge.
  plat::Rect rest = vertical ? plat::Rect{0, 0, width, bar.top} : plat::Rect{bar.right, 0, width, height};
  // Over the bar the text takes onBar and over the rest onBack; the clip goes back to the whole
  // control afterwards.
  p.SetClip(bar);
  p.SetTextColor(c.onBar);
  p.DrawText(text_, all, format);
  p.SetClip(rest);
  p.SetTextColor(c.onBack);
  p.DrawText(text_, all, format);
  p.SetClip(all);
}
