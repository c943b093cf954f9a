#include "ui/layout/DialogScroll.h"

#include <map>
#include <mutex>

#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

namespace {

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

std::map<plat::Hwnd, ScrollState>& Bars() {
  static std::map<plat::Hwnd, ScrollState> bars;
  return bars;
}

}  // namespace

ScrollState GetDialogScroll(plat::Hwnd dialog) {
  std::lock_guard<std::mutex> g(Lock());
  auto it = Bars().find(dialog);
  return it == Bars().end() ? ScrollState{} : it->second;
}

void SetDialogScroll(plat::Hwnd dialog, const ScrollState& state) {
  bool had, has = state.HasRange();
  {
    std::lock_guard<std::mutex> g(Lock());
    had = Bars().count(dialog) != 0;
    if (has)
      Bars()[dialog] = state;
    else
      Bars().erase(dialog);
  }
  if (has || had) {
    plat::Size client = DialogClientSize(dialog);
    plat::Rect bar{client.cx, 0, client.cx + DialogScrollBarWidth(), client.cy};
    plat::InvalidateRect(dialog, has ? &bar : nullptr, true);
  }
}

int DialogScrollBarWidth() { return plat::ScaleForDpi(13); }

plat::Size DialogClientSize(plat::Hwnd dialog) {
  plat::Rect r;
  if (!plat::GetClientRect(dialog, r)) return {};
  int w = r.Width();
  if (GetDialogScroll(dialog).HasRange()) w -= DialogScrollBarWidth();
  return {w < 0 ? 0 : w, r.Height()};
}

void PaintDialogScrollBar(plat::Hwnd dialog, plat::Painter& painter) {
  ScrollState s = GetDialogScroll(dialog);
  if (!s.HasRange()) return;
  plat::Size client = DialogClientSize(dialog);
  int w = DialogScrollBarWidth();
  plat::Rect track{client.cx, 0, client.cx + w, client.cy};
  painter.FillRect(track, plat::Rgb(0xE8, 0xE8, 0xE8));
  int span = s.max - s.min + 1;
  if (span <= 0 || client.cy <= 0) return;
  int thumbH = client.cy * s.page / span;
  if (thumbH < w) thumbH = w;
  if (thumbH > client.cy) thumbH = client.cy;
  int travel = s.max - s.page - s.min;
  int y = travel > 0 ? (client.cy - thumbH) * (s.pos - s.min) / travel : 0;
  painter.FillRect({client.cx + 2, y, client.cx + w - 2, y + thumbH}, plat::Rgb(0x80, 0x80, 0x80));
}
