// The notification (tray) icon: a client asks the device shell's title bar
// to show, change or remove an icon. A tap on the icon posts the owner
// window its callback message: wParam the icon's id, lParam WM_LBUTTONDOWN.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/Paint.h"
#include "platform/win/Types.h"

namespace plat {

constexpr std::uint32_t NIM_ADD = 0;
constexpr std::uint32_t NIM_MODIFY = 1;
constexpr std::uint32_t NIM_DELETE = 2;

constexpr std::uint32_t NIF_MESSAGE = 0x1;
constexpr std::uint32_t NIF_ICON = 0x2;
constexpr std::uint32_t NIF_TIP = 0x4;

struct NotifyIconData {
  Hwnd hwnd = 0;  // the owner, which gets the callback
  std::uint32_t id = 0;
  std::uint32_t flags = 0;  // NIF_ which fields are given
  std::uint32_t callbackMessage = 0;
  const Image* icon = nullptr;  // copied; the caller keeps its own
  std::u16string tip;
};

// False when no device shell runs, the owner is not a window of this
// process, or the request cannot reach the shell.
bool ShellNotifyIcon(std::uint32_t action, const NotifyIconData& data);

// The message and property names of the exchange, shared with the shell.
namespace tray {
// wParam = action | (id << 8); lParam = owner window.
constexpr char16_t kRequestMessage[] = u"BYTROVE_TRAY_REQUEST";
// On the owner window, per id: CARDINAL [callback, width, height, ARGB...]
// and the tip in UTF-8.
std::string IconProperty(std::uint32_t id);
std::string TipProperty(std::uint32_t id);
}  // namespace tray

}  // namespace plat
