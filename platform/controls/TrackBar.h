// Track bar (slider): a horizontal channel with a thumb over a range. A tap
// or drag moves the thumb to the finger (TB_THUMBTRACK while moving,
// TB_THUMBPOSITION and TB_ENDTRACK at the release); Left/Right step by the
// line size (TB_LINEUP / TB_LINEDOWN). Every report is WM_HSCROLL to the
// parent with the position; changes from code send nothing.
#pragma once

#include "platform/controls/Control.h"

namespace plat {

class TrackBar : public Control {
 public:
  void SetRange(int min, int max);  // the position is clamped into it
  int GetRangeMin() const { return min_; }
  int GetRangeMax() const { return max_; }
  void SetPos(int pos);
  int GetPos() const { return pos_; }
  void SetLineSize(int size) { line_ = size > 0 ? size : 1; }
  void SetPageSize(int size) { page_ = size > 0 ? size : 1; }
  // The position a client x would give.
  int PosFromX(int x) const;

 protected:
  std::u16string_view ClassName() const override { return u"msctls_trackbar32"; }
  bool WantsFocus() const override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonDown(Point pt, WParam keys) override;
  void OnMouseMove(Point pt, WParam keys) override;
  void OnLButtonUp(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  void Report(int code);
  void MoveTo(int pos, int code);
  int min_ = 0, max_ = 100, pos_ = 0;
  int line_ = 1, page_ = 10;
  bool tracking_ = false;
};

}  // namespace plat
