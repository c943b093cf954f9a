/*
 * Keeps a position clamped into min_..max_ and maps it to and from an x inside a margin on each
 * side of the client area. Finger input and Left/Right both go through MoveTo, which clamps,
 * redraws and reports to the parent as WM_HSCROLL; SetRange and SetPos only clamp and redraw.
 * tracking_ is set from button down to button up, with the mouse captured so that moves outside
 * the control still arrive.
 */
#include "platform/controls/TrackBar.h"

#include <algorithm>

#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"

namespace plat {

namespace {
int Margin() { return ScaleForDpi(6); }
}  // namespace

void TrackBar::SetRange(int min, int max) {
  min_ = min;
  // A max below min collapses the range onto min, so SetRange(10, 5) gives 10..10.
  max_ = std::max(min, max);
  pos_ = std::clamp(pos_, min_, max_);
  Redraw();
}

void TrackBar::SetPos(int pos) {
  pos_ = std::clamp(pos, min_, max_);
  Redraw();
}

bool TrackBar::WantsFocus() const { return CanFocus(); }

int TrackBar::PosFromX(int x) const {
  int span = ClientRect().Width() - 2 * Margin();
  if (span <= 0 || max_ == min_) return min_;
  long long v = static_cast<long long>(x - Margin()) * (max_ - min_);
  // Rounds to the nearest position in 64-bit arithmetic. Example: a client width of 112 and a
  // margin of 6 give span 100; for a range of 0..100 and x 56, v = 50 * 100 = 5000 and (5000 + 50)
  // / 100 = 50.
  int pos = min_ + static_cast<int>((v + span / 2) / span);
  return std::clamp(pos, min_, max_);
}

void TrackBar::Report(int code) {
  Hwnd parent = GetParentWindow();
  // The code and the position are packed into wParam, and lParam carries this control's handle so
  // the parent can tell which slider moved.
  if (parent) SendMessage(parent, WM_HSCROLL, MakeWParam(code, pos_), static_cast<LParam>(GetHwnd()));
}

void TrackBar::MoveTo(int pos, int code) {
  pos = std::clamp(pos, min_, max_);
  bool moved = pos != pos_;
  pos_ = pos;
  if (moved) Redraw();
  // A move that changes nothing reports nothing, except TB_THUMBPOSITION, which a release always
  // sends.
  if (moved || code == TB_THUMBPOSITION) Report(code);
}

void TrackBar::OnPaint(Painter& p, const Rect&) {
  Rect r = ClientRect();
  p.FillRect(r, theme::kWindow);
  int m = Margin(), cy = r.Height() / 2;
  p.FillRect({m, cy - 2, r.right - m, cy + 2}, theme::kFace);
  p.FrameRect({m, cy - 2, r.right - m, cy + 2}, theme::kFrame);
  int span = r.Width() - 2 * m;
  // The inverse of PosFromX: in the example above, position 50 draws at 6 + 50 * 100 / 100 = 56.
  int x = m + (max_ > min_ ? static_cast<int>(static_cast<long long>(pos_ - min_) * span / (max_ - min_)) : 0);
  int tw = ScaleForDpi(5), th = std::min(r.Height() - 2, ScaleForDpi(18));
  Rect thumb{x - tw, cy - th / 2, x + tw, cy + th / 2};
  p.FillRect(thumb, IsEnabled() ? (tracking_ ? theme::kHighlight : theme::kFace) : theme::kWindow);
  p.FrameRect(thumb, IsEnabled() ? theme::kText : theme::kGrayText);
  if (HasFocus()) p.FrameRect(r, theme::kHighlight);
}

void TrackBar::OnLButtonDown(Point pt, WParam) {
  tracking_ = true;
  SetCapture(GetHwnd());
  MoveTo(PosFromX(pt.x), TB_THUMBTRACK);
  // Redraws even when the position did not change, because the thumb colour follows tracking_.
  Redraw();
}

void TrackBar::OnMouseMove(Point pt, WParam) {
  if (tracking_) MoveTo(PosFromX(pt.x), TB_THUMBTRACK);
}

void TrackBar::OnLButtonUp(Point pt, WParam) {
  if (!tracking_) return;
  tracking_ = false;
  if (GetCapture() == GetHwnd()) ReleaseCapture();
  MoveTo(PosFromX(pt.x), TB_THUMBPOSITION);
  Report(TB_ENDTRACK);
  Redraw();
}

bool TrackBar::OnKeyDown(std::uint32_t vk) {
  if (vk == VK_LEFT || vk == VK_RIGHT) {
    MoveTo(pos_ + (vk == VK_LEFT ? -line_ : line_), vk == VK_LEFT ? TB_LINEUP : TB_LINEDOWN);
    // TB_ENDTRACK follows every key step, even at an end of the range where MoveTo reported
    // nothing.
    Report(TB_ENDTRACK);
    return true;
  }
  return Control::OnKeyDown(vk);
}

}  // namespace plat
