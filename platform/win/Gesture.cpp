/*
 * Watches a press on a window until it is released, moves away or is held long enough. Each round
 * pumps X events, then scans the current queue's posted messages without removing them, so the
 * caller's loop still receives them. Between rounds it sleeps in poll on the queue's wake fd and
 * the X connection until the deadline. A completed hold records the window in g_swallowUp and
 * returns GN_CONTEXTMENU.
 */
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"
#include "platform/win/X11Display.h"

namespace plat {

namespace detail {
// Set to the window whose hold was just recognized; 0 until then.
std::atomic<Hwnd> g_swallowUp{0};
}

namespace {
std::atomic<std::uint32_t> g_holdMs{500};
constexpr int kSlop = 5;  // pixels a finger may wander and still hold
}  // namespace

// Zero restores the 500 ms default.
void SetGestureHoldForTest(std::uint32_t milliseconds) { g_holdMs = milliseconds ? milliseconds : 500; }

std::uint32_t SHRecognizeGesture(const ShrgInfo& info) {
  auto q = detail::CurrentQueue();
  // Fixed once, so time spent pumping and scanning counts against the hold.
  std::uint64_t deadline = detail::MonotonicMs() + g_holdMs;
  for (;;) {
    x11::Pump();
    {
      std::lock_guard<std::mutex> hold(q->m);
      for (const Msg& m : q->posted) {
        // A release on any window ends the watch, not only one on info.hwnd.
        if (m.message == WM_LBUTTONUP) return 0;
        if (m.message == WM_MOUSEMOVE && m.hwnd == info.hwnd &&
            (std::abs(XOfLParam(m.lParam) - info.ptDown.x) > kSlop ||
             std::abs(YOfLParam(m.lParam) - info.ptDown.y) > kSlop))
          return 0;
      }
    }
    std::uint64_t now = detail::MonotonicMs();
    if (now >= deadline) break;
    pollfd fds[2] = {{q->wakeFd, POLLIN, 0}, {x11::ConnectionFd(), POLLIN, 0}};
    // The timeout is the time left, e.g. deadline 1500 and now 1200 gives 300 ms; a negative
    // connection fd leaves only the wake fd polled.
    poll(fds, fds[1].fd >= 0 ? 2 : 1, static_cast<int>(deadline - now));
    std::uint64_t v;
    // Empties the wake fd so that the next poll waits again instead of returning at once.
    while (read(q->wakeFd, &v, sizeof v) > 0) {
    }
  }
  detail::g_swallowUp = info.hwnd;
  return GN_CONTEXTMENU;
}

}  // namespace plat
