#include "platform/win/Screen.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/win/X11Display.h"

namespace plat {
namespace {

constexpr char kScreenProperty[] = "_BYTROVE_DEVICE_SCREEN";

// The shell's announcement, read once and kept until the server reports a
// change of the property: painting asks for the screen's size many times.
std::mutex g_announceLock;
std::uint64_t g_changes = 0;  // reports of a change so far
bool g_known = false;         // the kept value was read after the last report
bool g_announced = false;
long g_announcedSize[2] = {0, 0};
Atom g_screenAtom = 0;

void ForgetAnnouncement(XEvent& ev) {
  if (ev.type != PropertyNotify || ev.xproperty.atom != g_screenAtom) return;
  std::lock_guard<std::mutex> hold(g_announceLock);
  ++g_changes;
  g_known = false;
}

bool Announced(long v[2]) {
  Display* dpy = x11::Dpy();
  if (!dpy) return false;
  static std::once_flag watching;
  std::call_once(watching, [dpy] {
    AddEventWatcher(ForgetAnnouncement);
    x11::XLock lock;
    g_screenAtom = XInternAtom(dpy, kScreenProperty, False);
    x11::SelectMoreEvents(x11::Root(), PropertyChangeMask);
  });
  x11::Pump();  // a change the server already reported is taken first
  std::uint64_t changes = 0;
  {
    std::lock_guard<std::mutex> hold(g_announceLock);
    if (g_known) {
      v[0] = g_announcedSize[0];
      v[1] = g_announcedSize[1];
      return g_announced;
    }
    changes = g_changes;
  }
  long read[2] = {0, 0};
  bool announced = x11::GetCardinalProperty(x11::Root(), kScreenProperty, read, 2);
  v[0] = read[0];
  v[1] = read[1];
  std::lock_guard<std::mutex> hold(g_announceLock);
  if (changes == g_changes) {  // no report came in while reading: keep it
    g_known = true;
    g_announced = announced;
    g_announcedSize[0] = read[0];
    g_announcedSize[1] = read[1];
  }
  return announced;
}

Size ScreenSize() {
  long v[2];
  if (Announced(v) && v[0] > 0 && v[1] > 0) return {static_cast<int>(v[0]), static_cast<int>(v[1])};
  if (const char* env = std::getenv("BYTROVE_SCREEN")) {
    int w = 0, h = 0;
    if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 && h <= 4096) return {w, h};
  }
  return {240, 320};
}

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return ScreenSize().cx;
    case SM_CYSCREEN:
      return ScreenSize().cy;
    case SM_CXICON:
    case SM_CYICON:
      return ScaleForDpi(32);
    case SM_CXSMICON:
    case SM_CYSMICON:
      return ScaleForDpi(16);
    default:
      return 0;
  }
}

int GetScreenDpi() {
  Size s = ScreenSize();
  return (s.cx > s.cy ? s.cx : s.cy) > 320 ? 192 : 96;
}

int ScaleForDpi(int v) { return (v * GetScreenDpi() + 48) / 96; }

int TitleBarHeight() { return ScaleForDpi(26); }

Rect GetWorkArea() {
  Size s = ScreenSize();
  long v[2];
  bool shell = Announced(v);
  return Rect{0, shell ? TitleBarHeight() : 0, s.cx, s.cy};
}

}  // namespace plat
