#include "ui/controls/Gradient.h"

#include "platform/win/Paint.h"

plat::Color GradientColor(int i, int length) {
  if (length <= 0) return plat::Rgb(0, 0, 255);
  auto v = static_cast<std::uint8_t>(static_cast<long long>(i) * 256 / length);
  return plat::Rgb(v, v, 255);
}

plat::Color GradientPixel(int i, int length, std::uint32_t align) {
  switch (align & kSsAlignMask) {
    case kSsCenter: {
      // The first half runs from the middle back to the start, the second
      // (the rest) from the middle on to the end.
      int half = length / 2;
      if (i < half) return GradientColor(half - 1 - i, half);
      return GradientColor(i - half, length - half);
    }
    case kSsRight:
      return GradientColor(length - 1 - i, length);
    default:
      return GradientColor(i, length);
  }
}

void PaintGradientLine(plat::Painter& p, int x, int y, int length, bool vertical, std::uint32_t align) {
  for (int i = 0; i < length; ++i) {
    plat::Color c = GradientPixel(i, length, align);
    if (vertical)
      p.SetPixel(x, y + i, c);
    else
      p.SetPixel(x + i, y, c);
  }
}
