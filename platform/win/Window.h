// Windows: every window is an X window, its handle the X window id, so other
// processes find it, post to it and create children in it through the X
// server. Each window carries its class (WM_CLASS), its text (WM_NAME and
// _NET_WM_NAME) and its control id (_BYTROVE_CONTROL_ID) for X tools.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/Types.h"

namespace plat {

class WindowObject;

struct WndClass {
  std::u16string name;
  WndProc proc = nullptr;
  Instance instance = nullptr;
  // Filled by WM_ERASEBKGND's default handling; kNoBrush leaves it alone.
  Color background = 0x00FFFFFF;
};
constexpr Color kNoBrush = 0xFFFFFFFF;

// False when the name is taken by another procedure or empty.
bool RegisterClass(const WndClass& wc);
bool UnregisterClass(std::u16string_view name, Instance instance);
bool GetClassInfo(std::u16string_view name, WndClass& out);

// Creates a window of a registered class. x/y/width/height may be
// CW_USEDEFAULT for a top-level window: it then fills the work area (the
// screen below the shell's title bar). A child's position is in its parent's
// client coordinates. 0 on failure (unknown class, no display, stale
// parent, WM_CREATE answering -1).
Hwnd CreateWindowEx(std::uint32_t exStyle, std::u16string_view className, std::u16string_view title,
                    std::uint32_t style, int x, int y, int width, int height, Hwnd parent,
                    std::uint32_t id, Instance instance, void* createParam);
// Destroys children first; WM_DESTROY reaches each window. Only windows of
// this process.
bool DestroyWindow(Hwnd hwnd);

bool IsWindow(Hwnd hwnd);  // also a window of another process
bool IsWindowVisible(Hwnd hwnd);
bool IsWindowEnabled(Hwnd hwnd);
bool ShowWindow(Hwnd hwnd, int command);
bool EnableWindow(Hwnd hwnd, bool enable);
bool UpdateWindow(Hwnd hwnd);  // paints now when anything is invalid

bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint = true);
// insertAfter: HWND_TOP / HWND_TOPMOST raise the window unless SWP_NOZORDER.
bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int width, int height, std::uint32_t flags);
bool BringWindowToTop(Hwnd hwnd);
bool SetForegroundWindow(Hwnd hwnd);

// Screen coordinates (the device screen's origin) and client coordinates.
bool GetWindowRect(Hwnd hwnd, Rect& out);
bool GetClientRect(Hwnd hwnd, Rect& out);
bool ClientToScreen(Hwnd hwnd, Point& p);
bool ScreenToClient(Hwnd hwnd, Point& p);
// The deepest visible child of hwnd's tree at a screen point (hwnd itself
// when no child is there), 0 when outside.
Hwnd ChildWindowFromScreenPoint(Hwnd hwnd, Point screen);

bool SetWindowText(Hwnd hwnd, std::u16string_view text);
std::u16string GetWindowText(Hwnd hwnd);  // also of another process's window
std::u16string GetClassName(Hwnd hwnd);   // also of another process's window

Hwnd GetParent(Hwnd hwnd);
Hwnd GetWindow(Hwnd hwnd, int relation);  // GW_OWNER, GW_CHILD
Hwnd SetParent(Hwnd hwnd, Hwnd parent);
Hwnd GetDlgItem(Hwnd parent, int id);
int GetDlgCtrlID(Hwnd hwnd);

// GWL_STYLE, GWL_EXSTYLE, GWL_ID, GWL_USERDATA. Set returns the old value.
std::intptr_t GetWindowLong(Hwnd hwnd, int index);
std::intptr_t SetWindowLong(Hwnd hwnd, int index, std::intptr_t value);

// Keyboard focus, kept by the layer itself (there is no window manager).
Hwnd SetFocus(Hwnd hwnd);
Hwnd GetFocus();
Hwnd GetActiveWindow();  // this thread's foreground top-level window

// The first top-level window with the class and/or title (either may be
// empty to match anything), over every process of the display. Windows
// without names are passed over.
Hwnd FindWindow(std::u16string_view className, std::u16string_view title);
// The device shell's desktop window (class "DesktopExplorerWindow"), else
// the root of the display.
Hwnd GetDesktopWindow();

// Default handling of every message a window procedure does not handle.
LResult DefWindowProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);
// Calls a window procedure (for subclassing).
LResult CallWindowProc(WndProc proc, Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);

// The C++ object behind a window created through WindowObject, or null.
WindowObject* WindowObjectFromHandle(Hwnd hwnd);

// Whether a display can be used; every window call fails without one.
bool HasDisplay();
// The thread that created a window of this process (0 for others).
std::uint32_t GetWindowThreadId(Hwnd hwnd);

}  // namespace plat
