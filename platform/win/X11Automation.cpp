#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include "platform/win/Automation.h"
#include "platform/win/Messages.h"
#include "platform/win/X11Display.h"

namespace plat {

std::vector<Hwnd> GetChildWindows(Hwnd hwnd) {
  std::vector<Hwnd> out;
  Display* dpy = x11::Dpy();
  if (!dpy || !hwnd) return out;
  x11::ErrorTrap trap;
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(dpy, hwnd, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) out.push_back(static_cast<Hwnd>(children[i]));
    if (children) XFree(children);
  }
  return out;
}

namespace {

bool Button(Point screen, bool press) {
  Display* dpy = x11::Dpy();
  if (!dpy) return false;
  x11::XLock lock;
  int ev, err, major, minor;
  if (!XTestQueryExtension(dpy, &ev, &err, &major, &minor)) return false;
  XTestFakeMotionEvent(dpy, x11::ScreenNumber(), screen.x, screen.y, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, press ? True : False, CurrentTime);
  XSync(dpy, False);
  return true;
}

KeySym KeySymOf(std::uint32_t vk) {
  switch (vk) {
    case VK_TAB: return XK_Tab;
    case VK_RETURN: return XK_Return;
    case VK_ESCAPE: return XK_Escape;
    case VK_BACK: return XK_BackSpace;
    case VK_DELETE: return XK_Delete;
    case VK_UP: return XK_Up;
    case VK_DOWN: return XK_Down;
    case VK_LEFT: return XK_Left;
    case VK_RIGHT: return XK_Right;
    case VK_SPACE: return XK_space;
    case VK_F1: return XK_F1;
    case VK_F2: return XK_F2;
    case VK_HOME: return XK_Home;
    case VK_END: return XK_End;
    case VK_PRIOR: return XK_Prior;
    case VK_NEXT: return XK_Next;
    case VK_SHIFT: return XK_Shift_L;
    case VK_CONTROL: return XK_Control_L;
    default: break;
  }
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  return NoSymbol;
}

}  // namespace

bool SendPress(Point screen) { return Button(screen, true); }
bool SendRelease(Point screen) { return Button(screen, false); }

bool SendTap(Point screen, std::uint32_t pressMs) {
  if (!SendPress(screen)) return false;
  if (pressMs) usleep(pressMs * 1000);
  return SendRelease(screen);
}

bool SendKey(std::uint32_t vk, bool shift, bool control) {
  Display* dpy = x11::Dpy();
  if (!dpy) return false;
  x11::XLock lock;
  KeySym sym = KeySymOf(vk);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
  if (!code) return false;
  KeyCode shiftCode = XKeysymToKeycode(dpy, XK_Shift_L), controlCode = XKeysymToKeycode(dpy, XK_Control_L);
  if (shift) XTestFakeKeyEvent(dpy, shiftCode, True, CurrentTime);
  if (control) XTestFakeKeyEvent(dpy, controlCode, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  if (control) XTestFakeKeyEvent(dpy, controlCode, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(dpy, shiftCode, False, CurrentTime);
  XSync(dpy, False);
  return true;
}

bool SendText(std::u16string_view text) {
  Display* dpy = x11::Dpy();
  if (!dpy) return false;
  x11::XLock lock;
  KeyCode shiftCode = XKeysymToKeycode(dpy, XK_Shift_L);
  for (char16_t c : text) {
    // ASCII characters are their own keysyms; the key cap that carries one
    // on its shifted level is pressed with Shift.
    if (c < 0x20 || c > 0x7E) return false;
    KeySym sym = c;
    KeyCode code = XKeysymToKeycode(dpy, sym);
    if (!code) return false;
    bool shift = XkbKeycodeToKeysym(dpy, code, 0, 0) != sym;
    if (shift) XTestFakeKeyEvent(dpy, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(dpy, shiftCode, False, CurrentTime);
  }
  XSync(dpy, False);
  return true;
}

}  // namespace plat
