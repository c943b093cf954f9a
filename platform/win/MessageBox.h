// Message boxes: a caption, text with line breaks, an icon and buttons,
// modal, returning the button chosen. Tests answer them through a hook.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/win/Types.h"

namespace plat {

constexpr std::uint32_t MB_OK = 0x00000000;
constexpr std::uint32_t MB_OKCANCEL = 0x00000001;
constexpr std::uint32_t MB_YESNO = 0x00000004;
constexpr std::uint32_t MB_ICONERROR = 0x00000010;
constexpr std::uint32_t MB_ICONQUESTION = 0x00000020;
constexpr std::uint32_t MB_ICONEXCLAMATION = 0x00000030;
constexpr std::uint32_t MB_ICONINFORMATION = 0x00000040;
constexpr std::uint32_t MB_ICONMASK = 0x000000F0;
constexpr std::uint32_t MB_TYPEMASK = 0x0000000F;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
  Hwnd owner = 0;
  std::u16string text;
  std::u16string caption;
  std::uint32_t type = 0;
  std::uint32_t Icon() const { return type & MB_ICONMASK; }
  std::uint32_t Buttons() const { return type & MB_TYPEMASK; }
};

// Shows the box and waits; 0 when it cannot be shown (no display).
int MessageBox(Hwnd owner, std::u16string_view text, std::u16string_view caption, std::uint32_t type);

// While a hook is set, MessageBox shows nothing and returns what the hook
// answers. An empty function removes it.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxHookForTest(MessageBoxHook hook);

}  // namespace plat
