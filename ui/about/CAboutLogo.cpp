/*
 * A child control that paints the logo bitmap centred on white. When no bitmap could be loaded, it
 * paints a vertical blue gradient instead, with the name drawn over it in bold white.
 */
#include "ui/about/CAboutLogo.h"

#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Paint.h"
#include "platform/win/Resource.h"
#include "platform/win/Window.h"

CAboutLogo::~CAboutLogo() {
  // The window goes first, so no paint can reach the bitmap after it is deleted.
  Destroy();
  if (bitmap_) plat::DeleteBitmap(bitmap_);
}

bool CAboutLogo::CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style) {
  return Create(0, {}, u"", style | plat::WS_CHILD, rect, parent, static_cast<std::uint32_t>(id));
}

bool CAboutLogo::OnCreate(const plat::CreateStruct&) {
  // The bitmap is loaded only once, so a window created again reuses it.
  if (!bitmap_) bitmap_ = plat::LoadDpiBitmap(plat::GetModuleHandle(), kLogoBitmap);
  return true;
}

void CAboutLogo::OnPaint(plat::Painter& p, const plat::Rect&) {
  plat::Rect client;
  if (!plat::GetClientRect(GetHwnd(), client) || client.IsEmpty()) return;
  p.FillRect(client, plat::Rgb(255, 255, 255));
  if (bitmap_) {
    // A bitmap larger than the client gets negative offsets and is cut equally on both sides.
    p.DrawImage((client.Width() - bitmap_->Width()) / 2, (client.Height() - bitmap_->Height()) / 2, *bitmap_);
    return;
  }
  // No bitmap: a blue band with the name in white.
  const int h = client.Height();
  for (int y = 0; y < h; ++y) {
    // Blue runs from 0x60 on the top line to 0xFF on the bottom one, with green at half of it. The
    // divisor falls back to 1 so that a one-line client does not divide by zero.
    const int shade = 0x60 + (0x9F * y) / (h > 1 ? h - 1 : 1);
    p.FillRect({client.left, y, client.right, y + 1}, plat::Rgb(0x10, static_cast<std::uint8_t>(shade / 2),
                                                                 static_cast<std::uint8_t>(shade)));
  }
  plat::Font font = plat::GetSystemFont();
  // The name is half the client's height: 32 for a 64-pixel logo.
  font.height = h * 5 / 10;
  font.weight = 700;
  p.SelectFont(font);
  p.SetBkMode(plat::TRANSPARENT);
  p.SetTextColor(plat::Rgb(255, 255, 255));
  p.DrawText(u"Bytrove", client, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
}
