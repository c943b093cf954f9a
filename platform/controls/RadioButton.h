// Radio button: a round mark and its text. A tap or Space checks it, clears
// the other radio buttons of its group (the siblings from the nearest one
// with WS_GROUP up to the next WS_GROUP) and sends BN_CLICKED.
#pragma once

#include "platform/controls/Control.h"

namespace plat {

class RadioButton : public Control {
 public:
  int GetCheck() const { return checked_ ? BST_CHECKED : BST_UNCHECKED; }
  // From code: no notification, the group is left alone.
  void SetCheck(int state);
  void Click();

 protected:
  std::u16string_view ClassName() const override { return u"BUTTON"; }
  bool WantsFocus() const override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonUp(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  void ClearGroup();
  bool checked_ = false;
};

}  // namespace plat
