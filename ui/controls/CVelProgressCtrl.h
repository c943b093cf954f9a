// A progress bar with a percentage text, horizontal or vertical.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/WindowObject.h"

class CVelProgressCtrl : public plat::WindowObject {
 public:
  enum Orientation { kHorizontal = 0, kVertical = 1 };

  bool CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style);

  // Below 0 counts as 0, above 100 as 100.
  void SetPos(double pos, std::u16string_view text, bool redraw);
  double GetPos() const { return pos_; }
  const std::u16string& GetText() const { return text_; }
  void SetBarTextColor(plat::Color color, bool redraw);
  void SetColors(plat::Color back, plat::Color bar, plat::Color border);
  void SetOrientation(int orientation) { orientation_ = orientation; }

  // Paints the whole control at the given size (off screen).
  void Draw(plat::Painter& p, int width, int height);

 protected:
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;
  bool OnEraseBackground(plat::Painter&) override { return true; }

 private:
  void Redraw();
  plat::Color back_ = 0xFFFFFF;
  plat::Color bar_ = 0xF6E7C5;
  plat::Color border_ = 0;
  plat::Color text_color_ = 0;
  int orientation_ = kHorizontal;
  double pos_ = 0;
  std::u16string text_ = u"0%";
};
