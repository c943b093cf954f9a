// The gradient line of the separators and title bars: pure blue fading to
// near white along its length.
#pragma once

#include "platform/win/Types.h"

namespace plat {
class Painter;
}

// Alignment styles of a static control (the phone's values).
constexpr std::uint32_t kSsLeft = 0x0;
constexpr std::uint32_t kSsCenter = 0x1;
constexpr std::uint32_t kSsRight = 0x2;
constexpr std::uint32_t kSsAlignMask = 0x3;

// Colour of pixel i of a run of `length` pixels that starts blue.
plat::Color GradientColor(int i, int length);

// The colour at each of `length` pixels of a line drawn with the static's
// alignment: centred runs out from the middle, right-aligned from the end.
plat::Color GradientPixel(int i, int length, std::uint32_t align);

// Draws the line from (x, y), horizontally or (vertical) downward.
void PaintGradientLine(plat::Painter& p, int x, int y, int length, bool vertical, std::uint32_t align);
