#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <mutex>
#include <string>

#include "platform/base/Text.h"
#include "platform/win/Clipboard.h"
#include "platform/win/WindowState.h"
#include "platform/win/X11Display.h"

namespace plat {

void InstallEventRouter();

namespace {

std::mutex g_lock;
std::string g_text;  // UTF-8, while this process owns the clipboard
bool g_owner = false;
::Window g_window = 0;
// The answer to our own request, filled by the router.
bool g_answered = false;
bool g_answerOk = false;
std::string g_answer;

void Reply(XSelectionRequestEvent& req) {
  Display* dpy = req.display;
  Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  Atom targets = XInternAtom(dpy, "TARGETS", False);
  XSelectionEvent ev{};
  ev.type = SelectionNotify;
  ev.requestor = req.requestor;
  ev.selection = req.selection;
  ev.target = req.target;
  ev.time = req.time;
  ev.property = None;
  Atom property = req.property ? req.property : req.target;
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_owner && req.target == targets) {
    Atom offered[] = {targets, utf8, XA_STRING};
    XChangeProperty(dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(offered), 3);
    ev.property = property;
  } else if (g_owner && (req.target == utf8 || req.target == XA_STRING)) {
    XChangeProperty(dpy, req.requestor, property, req.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(g_text.data()), static_cast<int>(g_text.size()));
    ev.property = property;
  }
  XSendEvent(dpy, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&ev));
  XFlush(dpy);
}

void ClipboardRouter(XEvent& ev) {
  if (!g_window || ev.xany.window != g_window) return;
  if (ev.type == SelectionRequest) {
    Reply(ev.xselectionrequest);
  } else if (ev.type == SelectionClear) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_owner = false;
    g_text.clear();
  } else if (ev.type == SelectionNotify) {
    std::string data;
    bool ok = false;
    if (ev.xselection.property != None) {
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* bytes = nullptr;
      if (XGetWindowProperty(ev.xany.display, g_window, ev.xselection.property, 0, 1 << 20, True, AnyPropertyType,
                             &type, &format, &count, &after, &bytes) == Success &&
          bytes) {
        if (format == 8) {
          data.assign(reinterpret_cast<char*>(bytes), count);
          ok = true;
        }
        XFree(bytes);
      }
    }
    std::lock_guard<std::mutex> hold(g_lock);
    g_answer = data;
    g_answerOk = ok;
    g_answered = true;
  }
}

::Window Helper() {
  Display* dpy = x11::Dpy();
  if (!dpy) return 0;
  x11::XLock lock;
  if (!g_window) {
    InstallEventRouter();
    SetExtraEventRouter(ClipboardRouter);
    g_window = XCreateSimpleWindow(dpy, x11::Root(), -10, -10, 1, 1, 0, 0, 0);
  }
  return g_window;
}

}  // namespace

bool SetClipboardText(std::u16string_view text) {
  ::Window w = Helper();
  if (!w) return false;
  Display* dpy = x11::Dpy();
  x11::XLock lock;
  Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_text = WideToUtf8(text);
    g_owner = true;
  }
  XSetSelectionOwner(dpy, clipboard, w, CurrentTime);
  bool ok = XGetSelectionOwner(dpy, clipboard) == w;
  if (!ok) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_owner = false;
  }
  return ok;
}

bool GetClipboardText(std::u16string& out) {
  ::Window w = Helper();
  if (!w) return false;
  Display* dpy = x11::Dpy();
  {
    x11::XLock lock;
    Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    // Asked of the server: another client may have taken the clipboard
    // before its SelectionClear reached this process.
    ::Window owner = XGetSelectionOwner(dpy, clipboard);
    {
      std::lock_guard<std::mutex> hold(g_lock);
      if (owner == w && g_owner) {
        out = Utf8ToWide(g_text);
        return true;
      }
      g_answered = false;
    }
    if (owner == None) return false;
    XConvertSelection(dpy, clipboard, XInternAtom(dpy, "UTF8_STRING", False),
                      XInternAtom(dpy, "_BYTROVE_CLIPBOARD", False), w, CurrentTime);
    XFlush(dpy);
  }
  std::uint64_t end = detail::MonotonicMs() + 1000;
  while (detail::MonotonicMs() < end) {
    x11::Pump();
    {
      std::lock_guard<std::mutex> hold(g_lock);
      if (g_answered) {
        if (!g_answerOk) return false;
        out = Utf8ToWide(g_answer);
        return true;
      }
    }
    pollfd fd{x11::ConnectionFd(), POLLIN, 0};
    poll(&fd, 1, 20);
  }
  return false;
}

}  // namespace plat
