/*
 * Child control that paints one borrowed image centred on white. SetImage repaints only when the
 * pointer changes. Background erasing is suppressed because OnPaint fills the whole client area
 * itself.
 */
#include "app/CMainWindowPicture.h"

#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace {
constexpr plat::Color kPageBackground = 0x00FFFFFF;
}  // namespace

bool CMainWindowPicture::CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style) {
  return Create(0, {}, u"", style | plat::WS_CHILD, rect, parent, static_cast<std::uint32_t>(id));
}

void CMainWindowPicture::SetImage(const plat::Image* image) {
  if (image == image_) return;
  image_ = image;
  if (GetHwnd()) plat::InvalidateRect(GetHwnd(), nullptr, false);
}

void CMainWindowPicture::OnPaint(plat::Painter& p, const plat::Rect&) {
  plat::Rect c;
  plat::GetClientRect(GetHwnd(), c);
  p.FillRect(c, kPageBackground);
  if (!image_) return;
  // If the image is larger than the control, the offset goes negative and the image is cropped
  // evenly on both sides.
  p.DrawImage((c.Width() - image_->Width()) / 2, (c.Height() - image_->Height()) / 2, *image_);
}
