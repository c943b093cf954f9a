// The item's context: one per loaded library, reset when the library is
// loaded and released when it is unloaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ipc/NamedMutex.h"
#include "platform/win/Paint.h"
#include "platform/win/Types.h"

// What the last paint showed.
enum PeekPainted : int {
  kPeekNeedsPaint = 0,
  kPeekNotRunning = 0x10,
  kPeekConfigure = 0x20,
  kPeekLines = 0x30,
};

struct PeekItem {
  ~PeekItem();

  plat::Hwnd window = 0;
  plat::Instance instance = nullptr;
  bool iconsLoaded = false;
  bool highResolution = false;
  int iconSize = 16;
  plat::Image* online = nullptr;
  plat::Image* offline = nullptr;
  plat::Image* folded = nullptr;
  plat::Image* unfolded = nullptr;
  plat::NamedMutex guard;  // owned only while a read is in progress
  bool connected = false;
  std::vector<std::u16string> lines;
  bool isFolded = true;
  plat::Rect toggle;
  int painted = kPeekNeedsPaint;
  int verticalDpi = 0;
  int horizontalDpi = 0;
};

PeekItem& Peek();

// s(v) at the screen's vertical (or horizontal) dpi, read once.
int PeekScale(int v);
int PeekScaleX(int v);
// Bytrove's main window, 0 when Bytrove is not running.
plat::Hwnd BytroveWindow();
// Paints the item (between begin- and end-paint).
void PaintPeekItem(plat::Hwnd hwnd);
