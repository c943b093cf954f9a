// Message numbers, styles and flags. The values are the phone's, since the
// program and the items of other processes depend on them.
#pragma once

#include <cstdint>

#include "platform/win/Types.h"

namespace plat {

// GetMessage returns false on WM_QUIT, and RunMessageLoop returns its wParam as the exit code.
constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_CREATE = 0x0001;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_MOVE = 0x0003;
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_ACTIVATE = 0x0006;
constexpr std::uint32_t WM_SETFOCUS = 0x0007;
constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
constexpr std::uint32_t WM_ENABLE = 0x000A;
constexpr std::uint32_t WM_SETTEXT = 0x000C;
constexpr std::uint32_t WM_GETTEXT = 0x000D;
constexpr std::uint32_t WM_GETTEXTLENGTH = 0x000E;
// Never posted. Take produces it from a window's invalid region once nothing else is pending.
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
constexpr std::uint32_t WM_SHOWWINDOW = 0x0018;
constexpr std::uint32_t WM_WININICHANGE = 0x001A;
// Shares its value with WM_WININICHANGE, so code that tells these two apart by number cannot.
constexpr std::uint32_t WM_SETTINGCHANGE = 0x001A;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;
constexpr std::uint32_t WM_COMMAND = 0x0111;
// wParam carries the timer id, and the message time is when the queue handed it out.
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_INITMENUPOPUP = 0x0117;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
// WM_USER and WM_APP mark where private message numbers may start; RegisterWindowMessage gives
// numbers from 0xC000 up.
constexpr std::uint32_t WM_USER = 0x0400;
constexpr std::uint32_t WM_APP = 0x8000;
// Registered message numbers lie in 0xC000..0xFFFF.
constexpr std::uint32_t kFirstRegisteredMessage = 0xC000;

// Styles.
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr std::uint32_t WS_POPUP = 0x80000000;
constexpr std::uint32_t WS_DISABLED = 0x08000000;
constexpr std::uint32_t WS_BORDER = 0x00800000;
constexpr std::uint32_t WS_CAPTION = 0x00C00000;
constexpr std::uint32_t WS_TABSTOP = 0x00010000;
constexpr std::uint32_t WS_EX_TRANSPARENT = 0x00000020;
// Used for the message box popup so that it stays above its owner.
constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008;
// Has only the top bit set, which makes it the most negative int.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// ShowWindow.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;

// SetWindowPos.
constexpr std::uint32_t SWP_NOSIZE = 0x0001;
constexpr std::uint32_t SWP_NOMOVE = 0x0002;
constexpr std::uint32_t SWP_NOZORDER = 0x0004;
constexpr std::uint32_t SWP_NOACTIVATE = 0x0010;
constexpr std::uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr std::uint32_t SWP_HIDEWINDOW = 0x0080;
constexpr Hwnd HWND_TOP = 0;
// A value of all ones in 32 bits, so it compares equal to -1 converted to a handle.
constexpr Hwnd HWND_TOPMOST = 0xFFFFFFFFu;  // -1 on the phone

// Window words.
constexpr int GWL_STYLE = -16;
// Window word indices are negative, so they cannot collide with non-negative offsets.
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;
constexpr int GWL_USERDATA = -21;

// GetWindow relations.
constexpr int GW_OWNER = 4;
constexpr int GW_CHILD = 5;

// PeekMessage.
constexpr std::uint32_t PM_NOREMOVE = 0x0000;
// Without this bit, PeekMessage leaves the message queued.
constexpr std::uint32_t PM_REMOVE = 0x0001;

// Mouse key state in wParam.
constexpr WParam MK_LBUTTON = 0x0001;

// Virtual keys.
constexpr std::uint32_t VK_BACK = 0x08;
// The message box uses Tab and the arrow keys to move its focus, Return and Space to choose, and
// Escape to give the last button.
constexpr std::uint32_t VK_TAB = 0x09;
constexpr std::uint32_t VK_RETURN = 0x0D;
constexpr std::uint32_t VK_SHIFT = 0x10;
constexpr std::uint32_t VK_CONTROL = 0x11;
constexpr std::uint32_t VK_ESCAPE = 0x1B;
constexpr std::uint32_t VK_SPACE = 0x20;
constexpr std::uint32_t VK_PRIOR = 0x21;  // Page Up
constexpr std::uint32_t VK_NEXT = 0x22;   // Page Down
constexpr std::uint32_t VK_END = 0x23;
constexpr std::uint32_t VK_HOME = 0x24;
constexpr std::uint32_t VK_LEFT = 0x25;
constexpr std::uint32_t VK_UP = 0x26;
constexpr std::uint32_t VK_RIGHT = 0x27;
constexpr std::uint32_t VK_DOWN = 0x28;
constexpr std::uint32_t VK_INSERT = 0x2D;
constexpr std::uint32_t VK_DELETE = 0x2E;
constexpr std::uint32_t VK_F1 = 0x70;  // left soft key
constexpr std::uint32_t VK_F2 = 0x71;  // right soft key
// Punctuation key caps of the usual keyboard, and a key that brings only a
// character (typed through an input method).
constexpr std::uint32_t VK_OEM_1 = 0xBA;       // ; :
constexpr std::uint32_t VK_OEM_PLUS = 0xBB;    // = +
constexpr std::uint32_t VK_OEM_COMMA = 0xBC;   // , <
constexpr std::uint32_t VK_OEM_MINUS = 0xBD;   // - _
constexpr std::uint32_t VK_OEM_PERIOD = 0xBE;  // . >
constexpr std::uint32_t VK_OEM_2 = 0xBF;       // / ?
constexpr std::uint32_t VK_OEM_3 = 0xC0;       // ` ~
constexpr std::uint32_t VK_OEM_4 = 0xDB;       // [ {
constexpr std::uint32_t VK_OEM_5 = 0xDC;       // \ |
constexpr std::uint32_t VK_OEM_6 = 0xDD;       // ] }
constexpr std::uint32_t VK_OEM_7 = 0xDE;       // ' "
// Such a key carries no key cap of its own, so only its character matters.
constexpr std::uint32_t VK_PACKET = 0xE7;

}  // namespace plat
