// Driving the display from tests and tools: the X tree of any window and
// input synthesised through the XTest extension, as a finger or key would.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/win/Types.h"

namespace plat {

// The direct children of any window (of any process), bottom to top.
std::vector<Hwnd> GetChildWindows(Hwnd hwnd);
// Press and release at a screen point. pressMs > 0 holds the press that long.
bool SendTap(Point screen, std::uint32_t pressMs = 0);
bool SendPress(Point screen);
bool SendRelease(Point screen);
// Press and release of a key by its virtual key code (VK_TAB, VK_DOWN, ...),
// optionally with Shift or Control held.
bool SendKey(std::uint32_t vk, bool shift = false, bool control = false);
// Types ASCII text key by key as a keyboard would, Shift included; false for
// a character the keyboard has no key for.
bool SendText(std::u16string_view text);

}  // namespace plat
