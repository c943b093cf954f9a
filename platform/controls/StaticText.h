// Static text: a label drawn with DT_ flags from its SS_ alignment, line
// breaks and word wrap; optionally coloured. With SS_NOTIFY a tap sends
// STN_CLICKED (links, pictures).
#pragma once

#include "platform/controls/Control.h"
#include "platform/win/Paint.h"

namespace plat {

class StaticText : public Control {
 public:
  void SetTextColor(Color c);
  void SetBackground(Color c);  // kNoBrush: the parent's background shows
  void SetFont(const Font& f);

 protected:
  std::u16string_view ClassName() const override { return u"STATIC"; }
  bool FocusOnTap() const override { return false; }
  bool WantsFocus() const override { return false; }
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonUp(Point pt, WParam keys) override;

 private:
  Color textColor_ = theme::kText;
  Color background_ = theme::kWindow;
  Font font_;
  bool hasFont_ = false;
};

}  // namespace plat
