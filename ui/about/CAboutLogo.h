// The About page's picture: the logo bitmap of the program's resources,
// centred; where the module has none, the program's name drawn in its place.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/WindowObject.h"

namespace plat {
class Image;
}

class CAboutLogo : public plat::WindowObject {
 public:
  static constexpr std::uint32_t kLogoBitmap = 8192;
  bool CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style);
  bool HasBitmap() const { return bitmap_ != nullptr; }
  ~CAboutLogo() override;

 protected:
  bool OnCreate(const plat::CreateStruct& cs) override;
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;

 private:
  plat::Image* bitmap_ = nullptr;
};
