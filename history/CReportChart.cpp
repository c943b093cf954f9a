/*
 * Draws a HistoryChart in a child window and scrolls it by whole bars. first_ is the leftmost bar
 * drawn, and SetChart, Scroll, and through Scroll the stylus, key and PlaceOver paths keep it
 * within 0 to the bar count minus Shown(). Shown() follows the client size, which is why PlaceOver
 * re-clamps after moving.
 */
#include "history/CReportChart.h"

#include <algorithm>
#include <cstdlib>

#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

bool CReportChart::CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style) {
  return Create(0, {}, u"", style | plat::WS_CHILD, rect, parent, static_cast<std::uint32_t>(id));
}

plat::Rect CReportChart::Area() const {
  plat::Rect client;
  if (!GetHwnd() || !plat::GetClientRect(GetHwnd(), client)) return {};
  return client;
}

int CReportChart::Shown() const {
  const plat::Rect area = Area();
  return area.IsEmpty() ? 1 : ChartBarsShown(area);
}

void CReportChart::SetChart(HistoryChart chart) {
  chart_ = std::move(chart);
  // The last day with traffic ends the view (the rest of the month is empty).
  int last = 0;
  for (int i = 0; i < static_cast<int>(chart_.bars.size()); ++i)
    if (chart_.bars[i].Flow()) last = i;
  // With 31 bars, traffic up to index 14 and 10 bars shown, first_ = clamp(5, 0, 21) = 5, so bar
  // 14 ends the view. With no traffic, last stays 0 and first_ is 0.
  first_ = std::clamp(last + 1 - Shown(), 0, std::max(0, static_cast<int>(chart_.bars.size()) - Shown()));
  if (GetHwnd()) plat::InvalidateRect(GetHwnd(), nullptr, false);
}

void CReportChart::Scroll(int bars) {
  const int last = std::max(0, static_cast<int>(chart_.bars.size()) - Shown());
  const int first = std::clamp(first_ + bars, 0, last);
  if (first == first_) return;
  first_ = first;
  if (GetHwnd()) plat::InvalidateRect(GetHwnd(), nullptr, false);
}

void CReportChart::PlaceOver(plat::Hwnd sibling) {
  plat::Rect r;
  const plat::Hwnd parent = plat::GetParent(GetHwnd());
  if (!sibling || !parent || !plat::GetWindowRect(sibling, r)) return;
  plat::Point topLeft{r.left, r.top};
  plat::ScreenToClient(parent, topLeft);
  plat::MoveWindow(GetHwnd(), topLeft.x, topLeft.y, r.Width(), r.Height(), true);
  // The first bar shown stays inside the new width.
  Scroll(0);
}

void CReportChart::OnPaint(plat::Painter& p, const plat::Rect&) {
  const plat::Rect area = Area();
  if (area.IsEmpty()) return;
  // Drawn off screen and copied whole, so scrolling never flickers.
  plat::MemorySurface mem(area.Width(), area.Height());
  DrawHistoryChart(mem.GetPainter(), area, chart_, first_);
  p.Blit(0, 0, area.Width(), area.Height(), mem.GetPainter(), 0, 0);
}

void CReportChart::OnLButtonDown(plat::Point pt, plat::WParam) {
  // Focus lets the arrow keys reach OnKeyDown.
  plat::SetFocus(GetHwnd());
  pressed_ = true;
  dragged_ = false;
  pressX_ = pt.x;
  pressFirst_ = first_;
}

void CReportChart::OnMouseMove(plat::Point pt, plat::WParam) {
  if (!pressed_) return;
  const int pitch = ChartBarPitch(ChartScale(Area()));
  // The move is measured from the press, so dragging left moves the view later. With a pitch of 8,
  // a press at x 100 and the pen at 75 give 25 / 8 = 3 bars past pressFirst_.
  const int bars = (pressX_ - pt.x) / std::max(1, pitch);
  if (std::abs(pt.x - pressX_) >= pitch) dragged_ = true;
  if (dragged_) Scroll(pressFirst_ + bars - first_);
}

void CReportChart::OnLButtonUp(plat::Point pt, plat::WParam) {
  if (!pressed_) return;
  pressed_ = false;
  if (dragged_) return;
  const int width = Area().Width();
  // A tap that was not a drag pages by half the bars shown, at least one bar. At width 240, x
  // below 80 goes back and x from 160 goes forward; the middle third does nothing.
  if (pt.x < width / 3) Scroll(-std::max(1, Shown() / 2));
  else if (pt.x >= width - width / 3) Scroll(std::max(1, Shown() / 2));
}

bool CReportChart::OnKeyDown(std::uint32_t vk) {
  if (vk == plat::VK_LEFT) Scroll(-1);
  else if (vk == plat::VK_RIGHT) Scroll(1);
  else return false;
  return true;
}
