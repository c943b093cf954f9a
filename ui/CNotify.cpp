#include "ui/CNotify.h"

#include <algorithm>

#include "platform/shell/TitleBarClient.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Resource.h"
#include "platform/win/Window.h"

namespace {

constexpr char16_t kTitleBarClass[] = u"HHTaskBar";

// A title bar under 32 pixels high takes the 16-pixel icon.
int IconSizeFor(const plat::Rect& bar) { return bar.Height() < 32 ? 16 : 32; }

}  // namespace

CNotify::~CNotify() = default;

int CNotify::Create(plat::Instance module, plat::Hwnd target, int position) {
  if (!module || !target) return 0;
  module_ = module;
  target_ = target;
  position_ = position;
  if (GetHwnd()) {  // already in the bar: only follow the new position
    SetPosition(position);
    return 1;
  }
  plat::Hwnd bar = plat::FindWindow(kTitleBarClass, u"");
  plat::Rect barRect;
  if (!bar || !plat::GetWindowRect(bar, barRect)) return 0;
  int size = IconSizeFor(barRect);
  if (!plat::WindowObject::Create(0, u"", kTitle, plat::WS_CHILD | plat::WS_VISIBLE, plat::Rect{0, 0, size, size},
                                  bar, 0, module))
    return 0;
  SetPosition(position_);
  plat::ShowWindow(GetHwnd(), plat::SW_SHOW);
  plat::UpdateWindow(GetHwnd());
  plat::SetCoalescableTimer(GetHwnd(), kRefreshTimer, kRefreshPeriod, kRefreshTolerance);
  return 1;
}

void CNotify::SetPosition(int position) {
  position_ = position;
  plat::Hwnd self = GetHwnd();
  if (!self) return;
  plat::Hwnd bar = plat::GetParent(self);
  plat::Rect barRect, iconRect;
  if (!bar || !plat::GetWindowRect(bar, barRect) || !plat::GetWindowRect(self, iconRect)) return;
  // Only the bar's free part: never over the notification icons or the clock.
  int freeWidth = plat::shell::TitleBarFreeWidth(bar) - iconRect.Width();
  int slack = barRect.Height() - iconRect.Height();
  // A child moves in its parent's coordinates, so the offsets are taken
  // from the bar's own corner wherever the bar sits on the screen.
  int x = static_cast<int>(freeWidth * position * 0.01);
  x = std::clamp(x, 0, std::max(freeWidth, 0));
  int y = slack / 2;
  plat::SetWindowPos(self, plat::HWND_TOPMOST, x, y, 0, 0, plat::SWP_NOSIZE);
}

void CNotify::Close() {
  if (GetHwnd()) plat::SendMessage(GetHwnd(), plat::WM_CLOSE, 0, 0);
}

void CNotify::OnPaint(plat::Painter& p, const plat::Rect&) {
  SetPosition(position_);  // follows a title bar that changed size
  plat::Rect barRect;
  plat::Hwnd bar = plat::GetParent(GetHwnd());
  if (!bar || !plat::GetWindowRect(bar, barRect)) return;
  int size = IconSizeFor(barRect);
  plat::Image* icon = plat::LoadIcon(module_, size == 16 ? kSmallIcon : kLargeIcon, size, size);
  if (!icon) return;
  int oldMode = p.GetBkMode();
  p.SetBkMode(plat::TRANSPARENT);
  p.DrawImage(0, 0, *icon);
  plat::DestroyIcon(icon);
  p.SetBkMode(oldMode);
}

void CNotify::OnTimer(std::uintptr_t id) {
  if (id == kRefreshTimer)
    plat::InvalidateRect(GetHwnd(), nullptr, true);
  else
    Default();
}

void CNotify::OnLButtonUp(plat::Point, plat::WParam) {
  plat::PostMessage(target_, plat::WM_COMMAND, kShowCommand, 0);
}

bool CNotify::OnClose() {
  plat::KillTimer(GetHwnd(), kRefreshTimer);
  return false;  // the default close destroys the window
}
