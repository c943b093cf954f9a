// Notification bubbles: a client asks the device shell to show a short
// message under the title bar for a while. The shell shows one bubble at a
// time, newest first, and hides it when its time is up or when it is tapped;
// a tap posts the sink window its callback message with the bubble's id.
// Showing a bubble never waits on the user.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/Types.h"

namespace plat {

struct ShNotificationData {
  Hwnd sink = 0;  // a window of this process; gets the callback on a tap
  std::uint32_t id = 0;  // up to 0xFFFFFF
  std::uint32_t callbackMessage = 0;  // 0: a tap only hides the bubble
  std::uint32_t seconds = 10;  // how long it stays, 1 to 600
  std::u16string title;
  std::u16string text;
};

// False when no device shell runs, the sink is not a window of this
// process, or the request cannot reach the shell.
bool SHNotificationAdd(const ShNotificationData& data);
// Whether a device shell that shows bubbles runs now.
bool SHNotificationAvailable();
bool SHNotificationRemove(Hwnd sink, std::uint32_t id);

// The exchange with the shell: the sink carries the bubble in a property
// (UTF-8 lines: seconds, callback, title, then the text), and the request
// goes to the shell's window of class kHostClass.
namespace bubble {
constexpr char16_t kHostClass[] = u"NotificationHost";
constexpr char16_t kRequestMessage[] = u"BYTROVE_NOTIFICATION_REQUEST";
constexpr std::uint32_t kAdd = 0;
constexpr std::uint32_t kRemove = 1;
std::string DataProperty(std::uint32_t id);
}  // namespace bubble

}  // namespace plat
