// Push button: a framed face with its text; a tap released inside it, Space
// or Return while it has the focus sends BN_CLICKED. Click() does the same
// from code.
#pragma once

#include "platform/controls/Control.h"
#include "platform/win/Paint.h"

namespace plat {

class Button : public Control {
 public:
  void Click();
  void SetTextColor(Color c);

 protected:
  std::u16string_view ClassName() const override { return u"BUTTON"; }
  bool WantsFocus() const override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonDown(Point pt, WParam keys) override;
  void OnLButtonUp(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  bool pressed_ = false;
  Color textColor_ = theme::kText;
};

}  // namespace plat
