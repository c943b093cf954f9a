// The dropped list of a combo box: a top-level popup window with the
// entries, holding the capture while it is open so that a tap outside it
// closes it. Internal to ComboBox.
#pragma once

#include "platform/controls/Control.h"

namespace plat {

class ComboBox;

class ComboPopup : public WindowObject {
 public:
  explicit ComboPopup(ComboBox& owner) : owner_(owner) {}
  bool Open(const Rect& screenRect);
  int Choice() const { return choice_; }
  const bool& Done() const { return done_; }
  void Close(int choice);

 protected:
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonUp(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  ComboBox& owner_;
  int hot_ = -1;
  int choice_ = CB_ERR;
  bool done_ = false;
};

}  // namespace plat
