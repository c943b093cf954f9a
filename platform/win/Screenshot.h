// Pictures of what the display shows: the device screen or one window, as
// it appears on screen (children of other processes included).
#pragma once

#include <memory>
#include <string>

#include "platform/win/Paint.h"
#include "platform/win/Types.h"

namespace plat {

// hwnd 0 is the whole device screen. Null without a display or window.
std::unique_ptr<Image> CaptureScreen(Hwnd hwnd = 0);
// Colour of one pixel of a captured image.
Color ImagePixel(Image& image, int x, int y);
// Writes a PNG to a host path.
bool SavePng(Image& image, const std::string& hostPath);

}  // namespace plat
