// The device screen: its size, logical pixels per inch and work area.
#pragma once

#include "platform/win/Types.h"

namespace plat {

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;

// The screen is what the running device shell announces on the display's
// root window; without a shell, BYTROVE_SCREEN ("480x640"), else 240x320.
int GetSystemMetrics(int index);
// 96 for 240x320, 192 for 480x640 (the larger side over 320 doubles it).
int GetScreenDpi();
// s(v) of the phone's scaling: (v * dpi + 48) / 96.
int ScaleForDpi(int v);
// The screen less the shell's title bar (the whole screen without a shell).
Rect GetWorkArea();
// The title bar's height at this screen's dpi.
int TitleBarHeight();

}  // namespace plat
