// Static text: a label drawn with DT_ flags from its SS_ alignment, line
// breaks and word wrap; optionally coloured. With SS_NOTIFY a tap sends
// STN_CLICKED (links, pictures); with WS_TABSTOP too it takes the focus by
// keys, shows it with a frame, and Return or Space sends STN_CLICKED.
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
  bool WantsFocus() const override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonUp(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;
  void OnSetFocus(Hwnd) override { Redraw(); }
  void OnKillFocus(Hwnd) override { Redraw(); }

 private:
  Color textColor_ = theme::kText;
  Color background_ = theme::kWindow;
  Font font_;
  bool hasFont_ = false;
};

}  // namespace plat
