#include "platform/win/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace plat::x11 {
namespace {

std::recursive_mutex g_lock;
int g_depth = 0;  // nesting of XLock on the holding thread
Display* g_dpy = nullptr;
bool g_tried = false;
EventRouter g_router = nullptr;
ErrorTrap* g_trap = nullptr;  // innermost trap; guarded by g_lock
Atom g_messageAtom = 0;

void RouteQueued() {
  if (!g_dpy || !g_router) return;
  while (XEventsQueued(g_dpy, QueuedAlready) > 0) {
    XEvent ev;
    XNextEvent(g_dpy, &ev);
    g_router(ev);
  }
}

int HandleIoError(Display*) {
  // The server is gone: there is nothing sound left to draw on.
  std::_Exit(1);
}

}  // namespace

int HandleError(Display*, XErrorEvent* e) {
  for (ErrorTrap* t = g_trap; t; t = t->previous_) {
    if (e->serial >= t->firstSerial_) t->failed_ = true;
  }
  return 0;  // ignored unless trapped; never fatal
}

Display* Dpy() {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  if (!g_tried) {
    g_tried = true;
    const char* name = std::getenv("DISPLAY");
    if (name && *name) {
      XInitThreads();
      g_dpy = XOpenDisplay(name);
      if (g_dpy) {
        XSetErrorHandler(HandleError);
        XSetIOErrorHandler(HandleIoError);
        g_messageAtom = XInternAtom(g_dpy, "_BYTROVE_MESSAGE", False);
      }
    }
  }
  return g_dpy;
}

int ScreenNumber() { return Dpy() ? DefaultScreen(g_dpy) : 0; }
::Window Root() { return Dpy() ? RootWindow(g_dpy, DefaultScreen(g_dpy)) : 0; }
int ConnectionFd() { return Dpy() ? ConnectionNumber(g_dpy) : -1; }

XLock::XLock() {
  g_lock.lock();
  ++g_depth;
}

XLock::~XLock() {
  if (g_depth == 1) RouteQueued();
  --g_depth;
  g_lock.unlock();
}

void Pump() {
  XLock lock;
  if (!g_dpy) return;
  XEventsQueued(g_dpy, QueuedAfterReading);
}

ErrorTrap::ErrorTrap() {
  g_lock.lock();
  ++g_depth;
  firstSerial_ = g_dpy ? NextRequest(g_dpy) : 0;
  previous_ = g_trap;
  g_trap = this;
}

ErrorTrap::~ErrorTrap() {
  g_trap = previous_;
  if (g_depth == 1) RouteQueued();
  --g_depth;
  g_lock.unlock();
}

bool ErrorTrap::Failed() {
  if (g_dpy) XSync(g_dpy, False);
  return failed_;
}

Atom AtomOf(const char* name) {
  XLock lock;
  return Dpy() ? XInternAtom(g_dpy, name, False) : 0;
}

Atom MessageAtom() {
  Dpy();
  return g_messageAtom;
}

std::string GetUtf8Property(::Window w, const char* atomName) {
  ErrorTrap trap;
  if (!g_dpy) return {};
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(g_dpy, w, XInternAtom(g_dpy, atomName, False), 0, 4096, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    if (format == 8) out.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return out;
}

bool GetCardinalProperty(::Window w, const char* atomName, long* values, int count) {
  ErrorTrap trap;
  if (!g_dpy) return false;
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  bool ok = false;
  if (XGetWindowProperty(g_dpy, w, XInternAtom(g_dpy, atomName, False), 0, count, False, XA_CARDINAL, &type,
                         &format, &n, &after, &data) == Success &&
      data) {
    if (format == 32 && n >= static_cast<unsigned long>(count)) {
      const long* v = reinterpret_cast<const long*>(data);
      for (int i = 0; i < count; ++i) values[i] = v[i];
      ok = true;
    }
    XFree(data);
  }
  return ok;
}

bool SelectMoreEvents(::Window w, long mask) {
  static std::map<::Window, long> selected;  // guarded by g_lock
  ErrorTrap trap;
  if (!g_dpy || !w) return false;
  auto known = selected.find(w);
  if (known == selected.end()) {
    // What this connection selected on the window already stays: a window
    // of our own taken for another program's (its record not made yet)
    // must keep its keys and buttons.
    XWindowAttributes a{};
    if (!XGetWindowAttributes(g_dpy, w, &a)) return false;
    known = selected.emplace(w, a.your_event_mask).first;
  }
  long& all = known->second;
  all |= mask;
  XSelectInput(g_dpy, w, all);
  if (!trap.Failed()) return true;
  selected.erase(w);
  return false;
}

void AnnounceFocus(::Window top) {
  const long value = static_cast<long>(top);
  XLock lock;
  SetCardinalProperty(Root(), kFocusProperty, &value, 1);
  // Sent now, with the focus move queued before it: a program that then
  // sits idle may not talk to the server again for minutes.
  if (g_dpy) XFlush(g_dpy);
}

void SetCardinalProperty(::Window w, const char* atomName, const long* values, int count) {
  XLock lock;
  if (!g_dpy) return;
  XChangeProperty(g_dpy, w, XInternAtom(g_dpy, atomName, False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values), count);
}

void SetEventRouter(EventRouter router) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  g_router = router;
}

}  // namespace plat::x11
