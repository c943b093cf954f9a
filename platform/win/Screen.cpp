/*
 * Takes the screen size from the shell's root-window property, else from BYTROVE_SCREEN, else
 * 240x320. Every metric, the dpi, the scaling and the work area are derived from that size on each
 * call.
 */
#include "platform/win/Screen.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/win/X11Display.h"

namespace plat {
namespace {

constexpr char kScreenProperty[] = "_BYTROVE_DEVICE_SCREEN";

// The shell's announcement, kept until the server reports a change of the
// property: painting asks for the screen's size many times.
bool Announced(long v[2]) { return x11::GetKeptCardinalProperty(x11::Root(), kScreenProperty, v, 2); }

Size ScreenSize() {
  long v[2];
  if (Announced(v) && v[0] > 0 && v[1] > 0) return {static_cast<int>(v[0]), static_cast<int>(v[1])};
  if (const char* env = std::getenv("BYTROVE_SCREEN")) {
    int w = 0, h = 0;
    // Accepts "WxH" with each side from 1 to 4096; anything else falls through to 240x320.
    if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 && h <= 4096) return {w, h};
  }
  return {240, 320};
}

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return ScreenSize().cx;
    case SM_CYSCREEN:
      return ScreenSize().cy;
    case SM_CXICON:
    case SM_CYICON:
      return ScaleForDpi(32);
    case SM_CXSMICON:
    case SM_CYSMICON:
      return ScaleForDpi(16);
    default:
      return 0;
  }
}

int GetScreenDpi() {
  Size s = ScreenSize();
  // 240x320 gives 96 and 480x640 gives 192; a square 320x320 stays at 96.
  return (s.cx > s.cy ? s.cx : s.cy) > 320 ? 192 : 96;
}

// Adding 48 rounds to nearest: at 96 dpi, v stays v; at 192 dpi, 13 becomes (2496 + 48) / 96 = 26.
int ScaleForDpi(int v) { return (v * GetScreenDpi() + 48) / 96; }

int TitleBarHeight() { return ScaleForDpi(26); }

Rect GetWorkArea() {
  Size s = ScreenSize();
  long v[2];
  bool shell = Announced(v);
  // The title bar is subtracted only when the shell's property exists, even if it held no usable
  // size.
  return Rect{0, shell ? TitleBarHeight() : 0, s.cx, s.cy};
}

}  // namespace plat
