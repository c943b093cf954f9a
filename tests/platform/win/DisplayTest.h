// Shared by the window tests: skip without a display (fail in CI), pump
// helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "platform/win/WindowState.h"
#include "tests/support/Require.h"

namespace wintest {

#define REQUIRE_DISPLAY() \
  BYTROVE_REQUIRE(std::getenv("DISPLAY") && plat::HasDisplay(), "no X display (DISPLAY unset or unreachable)")

// A display that no device shell holds: the test starts its own or needs
// none in the way.
#define REQUIRE_NO_SHELL() \
  BYTROVE_REQUIRE(!plat::FindWindow(u"HHTaskBar", u""), "another device shell runs on this display")

// Dispatches messages until `until` holds or the time runs out.
inline bool PumpUntil(const std::function<bool()>& until, int timeoutMs = 3000) {
  std::uint64_t end = plat::detail::MonotonicMs() + timeoutMs;
  while (!until()) {
    if (plat::detail::MonotonicMs() > end) return false;
    plat::Msg msg;
    if (plat::PeekMessage(msg, 0, plat::PM_REMOVE)) {
      plat::TranslateMessage(msg);
      plat::DispatchMessage(msg);
    } else {
      plat::SetTimer(0, 999, 5);
      plat::GetMessage(msg);  // waits for anything, at most the timer
      plat::KillTimer(0, 999);
      if (msg.message != plat::WM_TIMER || msg.hwnd != 0) {
        plat::TranslateMessage(msg);
        plat::DispatchMessage(msg);
      }
    }
  }
  return true;
}

// Looks at the screen (or a window) until `shows` holds or the time runs
// out; the last picture, for the checks that follow to report.
inline std::unique_ptr<plat::Image> CaptureWhen(const std::function<bool(plat::Image&)>& shows, plat::Hwnd hwnd = 0,
                                                int timeoutMs = 5000) {
  std::unique_ptr<plat::Image> shot;
  PumpUntil([&] { return (shot = plat::CaptureScreen(hwnd)) && shows(*shot); }, timeoutMs);
  return shot;
}

// Dark pixels (text, ticks, borders) in an area of a picture: a dialog that
// draws nothing leaves none on its white background.
inline int InkPixels(plat::Image& shot, const plat::Rect& area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      plat::Color c = plat::ImagePixel(shot, x, y);
      n += plat::RedOf(c) < 0x60 && plat::GreenOf(c) < 0x60 && plat::BlueOf(c) < 0x60;
    }
  return n;
}

}  // namespace wintest
