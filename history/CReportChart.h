// The report dialog's chart mode ("图表"): the chart in place of the list,
// scrolled by the stylus (a tap on the left or right third moves half a
// screen, a drag moves with the pen) and by the left and right keys.
#pragma once

#include <cstdint>

#include "history/HistoryChart.h"
#include "platform/win/WindowObject.h"

class CReportChart : public plat::WindowObject {
 public:
  bool CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style);
  // New figures; the view ends at the latest bar with traffic.
  void SetChart(HistoryChart chart);
  const HistoryChart& Chart() const { return chart_; }
  int FirstBar() const { return first_; }
  // Moves by whole bars, kept inside the chart.
  void Scroll(int bars);
  // Takes the place and size of another child of the same parent.
  void PlaceOver(plat::Hwnd sibling);

 protected:
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;
  bool OnEraseBackground(plat::Painter&) override { return true; }
  void OnLButtonDown(plat::Point pt, plat::WParam) override;
  void OnMouseMove(plat::Point pt, plat::WParam) override;
  void OnLButtonUp(plat::Point pt, plat::WParam) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  plat::Rect Area() const;
  int Shown() const;

  HistoryChart chart_;
  int first_ = 0;
  bool pressed_ = false;
  bool dragged_ = false;
  int pressX_ = 0;
  int pressFirst_ = 0;
};
