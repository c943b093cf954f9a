// A separator: a static control painted as a gradient line along its top
// edge (or, vertical, its left edge).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/WindowObject.h"

class CVelSplitBar : public plat::WindowObject {
 public:
  enum Orientation { kHorizontal = 0, kVertical = 1 };

  // A child control of the dialog with the given id; style carries WS_
  // bits and the static's alignment.
  bool CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style,
                     std::u16string_view text = {});
  void SetOrientation(int orientation) { orientation_ = orientation; }
  int GetOrientation() const { return orientation_; }

 protected:
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;
  bool OnEraseBackground(plat::Painter&) override { return true; }
  std::uint32_t Alignment() const;
  // Paints the whole control on p (off screen) at its client size.
  virtual void Draw(plat::Painter& p, int width, int height);

 private:
  int orientation_ = kHorizontal;
};
