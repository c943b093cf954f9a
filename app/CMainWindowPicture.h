// A picture on a page: a child control that shows one image, centred, on
// the page's white background (the status pictures, the welcome picture).
#pragma once

#include <cstdint>

#include "platform/win/WindowObject.h"

namespace plat {
class Image;
}

class CMainWindowPicture : public plat::WindowObject {
 public:
  bool CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style);
  // The image is not owned; null shows nothing.
  void SetImage(const plat::Image* image);
  const plat::Image* GetImage() const { return image_; }

 protected:
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;
  bool OnEraseBackground(plat::Painter&) override { return true; }

 private:
  const plat::Image* image_ = nullptr;
};
