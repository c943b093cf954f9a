// The process's connection to the X server (internal to the window layer).
// Every Xlib call is made under XLock; releasing the lock routes any events
// that Xlib has read meanwhile, so a thread waiting on the connection's file
// descriptor never misses an event that another thread's call pulled in.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace plat::x11 {

// Opens the display named by DISPLAY on first use; null when there is none.
Display* Dpy();
int ScreenNumber();
::Window Root();
int ConnectionFd();

class XLock {
 public:
  XLock();
  ~XLock();
  XLock(const XLock&) = delete;
  XLock& operator=(const XLock&) = delete;
};

// Reads what the server has sent and routes every event (under the lock).
void Pump();

// Captures X protocol errors of the requests made while it lives (the
// layer's error handler never ends the process). Failed() syncs with the
// server first, so errors of every request made so far are known.
class ErrorTrap {
 public:
  ErrorTrap();
  ~ErrorTrap();
  bool Failed();

 private:
  unsigned long firstSerial_;
  ErrorTrap* previous_;
  friend int HandleError(Display*, XErrorEvent*);
  bool failed_ = false;
};

Atom AtomOf(const char* name);

// The message type of posted window messages (l[0] message, l[1] wParam,
// l[2] lParam, l[3] sender's time).
Atom MessageAtom();

// UTF-8 text property (WM_NAME-like) of any window; empty when missing.
std::string GetUtf8Property(::Window w, const char* atomName);
bool GetCardinalProperty(::Window w, const char* atomName, long* values, int count);
// The same, read from the server once and kept until it reports a change of
// the property (or the window's end): for values read often, changed seldom.
bool GetKeptCardinalProperty(::Window w, const char* atomName, long* values, int count);
void SetCardinalProperty(::Window w, const char* atomName, const long* values, int count);
// Tells the device shell that the keyboard focus may have moved between
// top-level windows (`top` took it; 0 when a top-level window that may have
// held it went away): the shell's title bar shows the focused window's caption.
// Sent at once, with every request queued before it.
constexpr char kFocusProperty[] = "_BYTROVE_FOCUS";
void AnnounceFocus(::Window top);

// Adds `mask` to the events this process takes from a window it did not
// create (the root, other programs' windows); what was selected before
// stays. False when the window is gone.
bool SelectMoreEvents(::Window w, long mask);

// Installed by the event translator: gets every event read from the server.
using EventRouter = void (*)(XEvent&);
void SetEventRouter(EventRouter router);

}  // namespace plat::x11

namespace plat {
// A second router that sees every event first (the clipboard's selection
// traffic); internal to the layer.
void SetExtraEventRouter(x11::EventRouter router);
// Routers that also see every event first (the shell watching other
// programs' windows go, the screen size following its property). Added
// for the life of the process; at most a handful. Internal to the layer.
void AddEventWatcher(x11::EventRouter watcher);
}

namespace plat::x11 {

// Another program's window that messages were posted to and that the
// server has not reported gone: a post to it need not wait for the server
// to say whether it arrived.
bool PostTargetKnownAlive(::Window w);
// Asks the server to report the window's end; false when it is gone.
bool WatchPostTarget(::Window w);

}  // namespace plat::x11

namespace plat::x11 {

}  // namespace plat::x11
