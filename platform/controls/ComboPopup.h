// The dropped list of a combo box: a top-level popup window with the
// entries, holding the capture while it is open so that a tap outside it
// closes it. A list longer than the popup scrolls: a bar at its side takes
// taps and drags of the thumb, and the keys (Up, Down, Page Up, Page Down,
// Home, End) keep the marked entry in view.
// Internal to ComboBox.
#pragma once

#include "platform/controls/Control.h"
#include "platform/controls/ScrollBar.h"

namespace plat {

class ComboBox;

class ComboPopup : public WindowObject {
 public:
  explicit ComboPopup(ComboBox& owner) : owner_(owner) {}
  bool Open(const Rect& screenRect);
  int Choice() const { return choice_; }
  const bool& Done() const { return done_; }
  void Close(int choice);
  int TopRow() const { return top_; }
  int ShownRows() const;

 protected:
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonDown(Point pt, WParam keys) override;
  void OnMouseMove(Point pt, WParam keys) override;
  void OnLButtonUp(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  Rect BarRect() const;  // empty when every entry shows
  ScrollModel Model() const;
  void ScrollTo(int top);
  void Mark(int row);  // marks the row and scrolls it into view

  ComboBox& owner_;
  int hot_ = -1;
  int top_ = 0;  // the first entry shown
  ScrollDrag drag_;
  bool onBar_ = false;  // the stylus went down on the bar
  int choice_ = CB_ERR;
  bool done_ = false;
};

}  // namespace plat
