/*
 * Shows and removes notification bubbles through a host window found by its class. The bubble's
 * content goes into an X11 property on the sink window, named after the notification id. After
 * that, a registered message is posted to the host, carrying the action and id in its first
 * parameter and the sink window in its second. Add writes and flushes the property before it
 * posts, so the content is on the server before the request.
 */
#include "platform/shell/Notification.h"

#include <X11/Xlib.h>

#include "platform/base/Text.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/X11Display.h"

namespace plat {

namespace bubble {
// Each id has its own property name, so bubbles for different ids on one sink window do not
// overwrite each other.
std::string DataProperty(std::uint32_t id) { return "_BYTROVE_NOTIFICATION_" + std::to_string(id); }
}  // namespace bubble

namespace {

bool Request(std::uint32_t action, Hwnd sink, std::uint32_t id) {
  Hwnd host = FindWindow(bubble::kHostClass, u"");
  if (!host) return false;
  std::uint32_t request = RegisterWindowMessage(bubble::kRequestMessage);
  // The id is shifted above the low eight bits and combined with the action; limiting the id to
  // 0xFFFFFF keeps it within 32 bits.
  return PostMessage(host, request, action | (id << 8), static_cast<LParam>(sink));
}

}  // namespace

bool SHNotificationAdd(const ShNotificationData& data) {
  // The id must fit in 24 bits, the duration must be 1 to 600 seconds, and the sink must be a
  // window that some thread owns.
  if (data.id > 0xFFFFFF || data.seconds < 1 || data.seconds > 600 || GetWindowThreadId(data.sink) == 0)
    return false;
  if (!FindWindow(bubble::kHostClass, u"")) return false;
  // The content is four newline-separated lines: seconds, callback message, title and text.
  std::string lines = std::to_string(data.seconds) + "\n" + std::to_string(data.callbackMessage) + "\n" +
                      WideToUtf8(data.title) + "\n" + WideToUtf8(data.text);
  {
    Display* dpy = x11::Dpy();
    x11::XLock lock;
    // PropModeReplace overwrites any earlier content for the same id, and XFlush sends it before
    // Request posts the message.
    XChangeProperty(dpy, data.sink, XInternAtom(dpy, bubble::DataProperty(data.id).c_str(), False),
                    XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(lines.data()), static_cast<int>(lines.size()));
    XFlush(dpy);
  }
  return Request(bubble::kAdd, data.sink, data.id);
}

bool SHNotificationAvailable() { return FindWindow(bubble::kHostClass, u"") != 0; }

bool SHNotificationRemove(Hwnd sink, std::uint32_t id) {
  // The same 24-bit limit as Add applies, so the id fits above the action bits.
  if (id > 0xFFFFFF) return false;
  return Request(bubble::kRemove, sink, id);
}

}  // namespace plat
