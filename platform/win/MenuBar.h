// The phone's menu bar of a page or dialog: two soft keys along the bottom
// of the screen, each a command or a popup menu.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/Menu.h"
#include "platform/win/Types.h"

namespace plat {

struct SoftKey {
  std::u16string text;
  std::uint32_t command = 0;  // sent as WM_COMMAND to the owner when tapped
  HMenu popup = nullptr;      // or a menu shown above the key (the bar owns it)
};

// Creates the bar (class "menu_worker") for an owner window; it is destroyed
// with the owner. 0 on failure.
Hwnd CreateMenuBar(Hwnd owner, const SoftKey& left, const SoftKey& right);
// The bar's height at this screen's dpi.
int MenuBarHeight();
// Acts on a soft key as a tap would: 0 the left key, 1 the right. (The
// owner calls it for VK_F1 / VK_F2.)
bool PressSoftKey(Hwnd bar, int key);
bool SetSoftKey(Hwnd bar, int key, const SoftKey& value);

}  // namespace plat
