// Driving the display from tests and tools: the X tree of any window and
// input synthesised through the XTest extension, as a finger or key would.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/Types.h"

namespace plat {

// The direct children of any window (of any process), bottom to top.
std::vector<Hwnd> GetChildWindows(Hwnd hwnd);
// Press and release at a screen point. pressMs > 0 holds the press that long.
bool SendTap(Point screen, std::uint32_t pressMs = 0);
bool SendPress(Point screen);
bool SendRelease(Point screen);
// Press and release of a key by its virtual key code (VK_TAB, VK_DOWN, ...).
bool SendKey(std::uint32_t vk);

}  // namespace plat
