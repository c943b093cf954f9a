/*
 * Paints a separator as a one-pixel gradient line along its top row, or its left column when
 * vertical, on the parent dialog class's background colour. Like the progress control, it draws
 * off screen and copies the result in one blit. The gradient's direction comes from the alignment
 * bits of the window's own style.
 */
#include "ui/controls/CVelSplitBar.h"

#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "ui/controls/Gradient.h"

bool CVelSplitBar::CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style,
                                 std::u16string_view text) {
  return Create(0, {}, text, style | plat::WS_CHILD, rect, parent, static_cast<std::uint32_t>(id));
}

std::uint32_t CVelSplitBar::Alignment() const {
  // Only the two alignment bits of the style are kept; a centred style gives kSsCenter.
  return static_cast<std::uint32_t>(plat::GetWindowLong(GetHwnd(), plat::GWL_STYLE)) & kSsAlignMask;
}

void CVelSplitBar::OnPaint(plat::Painter& p, const plat::Rect&) {
  plat::Rect client;
  if (!plat::GetClientRect(GetHwnd(), client) || client.IsEmpty()) return;
  // Drawn off screen and copied whole, so the control never flickers.
  plat::MemorySurface mem(client.Width(), client.Height());
  Draw(mem.GetPainter(), client.Width(), client.Height());
  p.Blit(0, 0, client.Width(), client.Height(), mem.GetPainter(), 0, 0);
}

void CVelSplitBar::Draw(plat::Painter& p, int width, int height) {
  plat::Hwnd parent = plat::GetParent(GetHwnd());
  plat::WndClass wc;
  // What is not line shows the dialog's background.
  plat::Color back = 0x00FFFFFF;
  // Only a parent whose window class has a background brush overrides the white default.
  if (parent && plat::GetClassInfo(plat::GetClassName(parent), wc) && wc.background != plat::kNoBrush)
    back = wc.background;
  p.FillRect({0, 0, width, height}, back);
  if (orientation_ == kVertical)
    PaintGradientLine(p, 0, 0, height, true, Alignment());
  else
    PaintGradientLine(p, 0, 0, width, false, Alignment());
}
