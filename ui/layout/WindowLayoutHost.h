// The layout host of a dialog window: controls found by id among its
// children, rectangles in its client coordinates, its scroll bar.
#pragma once

#include "ui/layout/LayoutHost.h"

class CWindowLayoutHost : public CLayoutHost {
 public:
  explicit CWindowLayoutHost(plat::Hwnd dialog) : dialog_(dialog) {}
  plat::Size ClientSize() override;
  bool GetControl(std::uint32_t id, plat::Rect& rect, bool& visible) override;
  void MoveControl(std::uint32_t id, const plat::Rect& rect) override;
  ScrollState GetScroll() override;
  void SetScroll(const ScrollState& state) override;
  void OffsetChildren(int dy) override;
  std::uint32_t MoveFocus(bool forward) override;
  void SendThumbPosition(int pos) override;

 private:
  plat::Hwnd dialog_;
};
