// Basic types of the window layer: handles, message parameters, geometry and
// colours, shaped as the phone's program expects them.
#pragma once

#include <cstdint>

namespace plat {

// A window handle is the X window id; 0 is no window.
using Hwnd = std::uint32_t;
// A module (program or library) handle: the module's load address.
using Instance = const void*;

// Message parameters are pointer-sized inside a process (the Today item
// description and the watermark request carry pointers); across processes
// only their low 32 bits travel.
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

using WndProc = LResult (*)(Hwnd, std::uint32_t, WParam, LParam);

struct Point {
  int x = 0;
  int y = 0;
};

struct Size {
  int cx = 0;
  int cy = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

bool operator==(const Rect& a, const Rect& b);
Rect UnionRect(const Rect& a, const Rect& b);      // an empty side is ignored
Rect IntersectRect(const Rect& a, const Rect& b);  // empty when apart
Rect OffsetRect(const Rect& r, int dx, int dy);

// Colours in the phone's order: 0x00BBGGRR.
using Color = std::uint32_t;
constexpr Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}
constexpr std::uint8_t RedOf(Color c) { return c & 0xFF; }
constexpr std::uint8_t GreenOf(Color c) { return (c >> 8) & 0xFF; }
constexpr std::uint8_t BlueOf(Color c) { return (c >> 16) & 0xFF; }

// Packing of two 16-bit values into a parameter (mouse positions, commands).
constexpr LParam MakeLParam(int low, int high) {
  return static_cast<LParam>(static_cast<std::uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
constexpr WParam MakeWParam(int low, int high) {
  return static_cast<WParam>(static_cast<std::uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
constexpr int LowWord(std::uintptr_t v) { return static_cast<int>(v & 0xFFFF); }
constexpr int HighWord(std::uintptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }
// Signed coordinates out of a mouse message's lParam.
constexpr int XOfLParam(LParam l) { return static_cast<std::int16_t>(l & 0xFFFF); }
constexpr int YOfLParam(LParam l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }

// One queued message.
struct Msg {
  Hwnd hwnd = 0;
  std::uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  std::uint32_t time = 0;
  Point pt;
};

}  // namespace plat
