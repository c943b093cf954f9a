// The report list: a list view whose rows the control draws itself, striped
// white and light grey, each cell's text 5 pixels in from its left edge; and
// finger scrolling: while the stylus is held on the rows, the content
// follows it, a whole row at a time up and down and pixel by pixel sideways.
#pragma once

#include "platform/controls/ListView.h"

class CVelListCtrl : public plat::ListView {
 public:
  static constexpr plat::Color kOddRow = 0x00EFEFEF;

  // The last touch point, (-1, -1) while untouched.
  plat::Point TouchPoint() const { return touch_; }

 protected:
  void DrawItem(plat::Painter& p, int item, const plat::Rect& row) override;
  void OnLButtonDown(plat::Point pt, plat::WParam keys) override;
  void OnMouseMove(plat::Point pt, plat::WParam keys) override;
  void OnLButtonUp(plat::Point pt, plat::WParam keys) override;

 private:
  plat::Point touch_{-1, -1};
  bool fingerDown_ = false;
};
