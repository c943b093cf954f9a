// What a program may ask of the shell's title bar ("HHTaskBar"): the part of
// it free for a program's icon, left of the notification icons and the clock.
#pragma once

#include "platform/win/Types.h"

namespace plat::shell {

// The name of the title bar's property holding the free part's right edge.
inline constexpr char kTitleFreeProperty[] = "_BYTROVE_TITLE_FREE_RIGHT";

// The width of the free part, from the bar's left edge, in pixels; the
// whole width of a bar that does not say.
int TitleBarFreeWidth(Hwnd bar);

}  // namespace plat::shell
