// Check box: a box and its text; a tap or Space toggles it and sends
// BN_CLICKED. SetCheck from code changes the state without a notification.
#pragma once

#include "platform/controls/Control.h"

namespace plat {

class CheckBox : public Control {
 public:
  int GetCheck() const { return checked_ ? BST_CHECKED : BST_UNCHECKED; }
  void SetCheck(int state);
  // Toggles and notifies, as a tap does.
  void Click();

 protected:
  std::u16string_view ClassName() const override { return u"BUTTON"; }
  bool WantsFocus() const override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonUp(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  bool checked_ = false;
};

}  // namespace plat
