// Mouse capture and the tap-and-hold gesture.
#pragma once

#include <cstdint>

#include "platform/win/Types.h"

namespace plat {

// Mouse messages go to the capturing window (in its client coordinates)
// while a capture is set.
Hwnd SetCapture(Hwnd hwnd);
bool ReleaseCapture();
Hwnd GetCapture();

constexpr std::uint32_t GN_CONTEXTMENU = 1000;
constexpr std::uint32_t SHRG_RETURNCMD = 0x00000001;

struct ShrgInfo {
  Hwnd hwnd = 0;
  Point ptDown;  // client coordinates of the press
  std::uint32_t flags = SHRG_RETURNCMD;
};

// Called on WM_LBUTTONDOWN: watches the press for about half a second.
// Returns GN_CONTEXTMENU when it was held still (the release that follows
// is then swallowed); 0 when it was let go or moved first, leaving those
// messages queued.
std::uint32_t SHRecognizeGesture(const ShrgInfo& info);
// The hold time; tests shorten it.
void SetGestureHoldForTest(std::uint32_t milliseconds);

}  // namespace plat
