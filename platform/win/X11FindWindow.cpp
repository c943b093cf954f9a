// Finding top-level windows of any program by class and title. A search
// runs every time the Today item is asked to refresh, so it must not ask the
// server anything when nothing changed: the list of top-level windows and
// each foreign window's class and title are kept until the server reports a
// change (the root's substructure and each window read are watched).
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/base/Text.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/WindowState.h"
#include "platform/win/X11Display.h"

namespace plat {

namespace {

struct ForeignWindow {
  bool watched = false;  // the server reports its changes to this process
  bool classKnown = false;
  bool titleKnown = false;
  std::u16string className;
  std::u16string title;
};
std::mutex g_foreignLock;
std::map<Hwnd, ForeignWindow> g_foreign;
std::uint64_t g_foreignChanges = 0;  // reports of a change so far
std::atomic<Atom> g_netNameAtom{0};

// The root's children, bottom of the stack first, as the server last gave
// them; good while `g_topsChanges` has not moved since.
std::mutex g_topsLock;
std::vector<Hwnd> g_tops;
bool g_topsKnown = false;
std::uint64_t g_topsChanges = 0;
std::atomic<::Window> g_root{0};
bool g_rootWatched = false;  // the server tells of the root's children

// A window's end drops what was kept of it before the server can give its
// id to a new window of another program.
void ForgetChangedProperty(XEvent& ev) {
  if (ev.type != PropertyNotify && ev.type != DestroyNotify) return;
  std::lock_guard<std::mutex> hold(g_foreignLock);
  auto it = g_foreign.find(static_cast<Hwnd>(ev.type == DestroyNotify ? ev.xdestroywindow.window : ev.xproperty.window));
  if (it == g_foreign.end()) return;
  ++g_foreignChanges;
  if (ev.type == DestroyNotify) {
    g_foreign.erase(it);
    return;
  }
  if (ev.xproperty.atom == XA_WM_CLASS) it->second.classKnown = false;
  if (ev.xproperty.atom == XA_WM_NAME || ev.xproperty.atom == g_netNameAtom.load()) it->second.titleKnown = false;
}

// A top-level window made, gone, taken into another window or moved in the
// stack: the list is read again at the next search.
void ForgetTops(XEvent& ev) {
  if (ev.xany.window != g_root.load() || ev.xany.window == 0) return;
  switch (ev.type) {
    case CreateNotify:
    case DestroyNotify:
    case ReparentNotify:
    case ConfigureNotify:
    case CirculateNotify: {
      std::lock_guard<std::mutex> hold(g_topsLock);
      ++g_topsChanges;
      g_topsKnown = false;
      break;
    }
    default:
      break;
  }
}

// The class (or, with `title`, the title) of a top-level window, from what
// is kept when it is still good.
std::u16string KnownText(Hwnd w, bool title) {
  if (detail::FindRecord(w)) return title ? GetWindowText(w) : GetClassName(w);
  std::uint64_t changes = 0;
  bool watched = false;
  {
    // The entry stands before the window is watched and read, so a change
    // the server reports meanwhile (to whichever thread reads the display)
    // is counted and what was read is not kept.
    std::lock_guard<std::mutex> hold(g_foreignLock);
    ForeignWindow& known = g_foreign[w];
    if (!title && known.classKnown) return known.className;
    if (title && known.titleKnown) return known.title;
    watched = known.watched;
    changes = g_foreignChanges;
  }
  if (!watched) {
    const bool selected = x11::SelectMoreEvents(w, PropertyChangeMask | StructureNotifyMask);
    std::lock_guard<std::mutex> hold(g_foreignLock);
    auto it = g_foreign.find(w);
    if (!selected) {  // gone
      if (it != g_foreign.end()) g_foreign.erase(it);
      return {};
    }
    if (it != g_foreign.end()) it->second.watched = true;
  }
  std::u16string text = title ? GetWindowText(w) : GetClassName(w);
  std::lock_guard<std::mutex> hold(g_foreignLock);
  auto it = g_foreign.find(w);
  if (changes == g_foreignChanges && it != g_foreign.end()) {  // nothing changed while reading: keep it
    (title ? it->second.titleKnown : it->second.classKnown) = true;
    (title ? it->second.title : it->second.className) = text;
  }
  return text;
}

// Windows that left the screen leave the list, so a reused id is read anew.
void ForgetWindowsExcept(std::vector<Hwnd> present) {
  std::sort(present.begin(), present.end());
  std::lock_guard<std::mutex> hold(g_foreignLock);
  std::erase_if(g_foreign, [&](const auto& entry) {
    return !std::binary_search(present.begin(), present.end(), entry.first);
  });
}

// The root's children, bottom first: the kept list (`kept` says so), or
// the server's when none is kept or `ask` is set.
bool TopLevelWindows(Display* dpy, std::vector<Hwnd>& out, bool ask, bool& kept) {
  std::uint64_t changes = 0;
  {
    std::lock_guard<std::mutex> hold(g_topsLock);
    kept = g_topsKnown && !ask;
    if (kept) {
      out = g_tops;
      return true;
    }
    changes = g_topsChanges;
  }
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  {
    x11::ErrorTrap trap;
    if (!XQueryTree(dpy, x11::Root(), &root, &parent, &children, &count)) return false;
  }
  out.assign(children, children + count);
  if (children) XFree(children);
  ForgetWindowsExcept(out);
  std::lock_guard<std::mutex> hold(g_topsLock);
  // A change reported while the server answered may not be in the answer.
  if (g_rootWatched && changes == g_topsChanges) {
    g_tops = out;
    g_topsKnown = true;
  }
  return true;
}

}  // namespace

Hwnd FindWindow(std::u16string_view className, std::u16string_view title) {
  Display* dpy = x11::Dpy();
  if (!dpy) return 0;
  static std::once_flag watching;
  std::call_once(watching, [dpy] {
    AddEventWatcher(ForgetChangedProperty);
    AddEventWatcher(ForgetTops);
    g_root = x11::Root();
    const bool watched = x11::SelectMoreEvents(x11::Root(), SubstructureNotifyMask);
    {
      std::lock_guard<std::mutex> hold(g_topsLock);
      g_rootWatched = watched;
    }
    x11::XLock lock;
    g_netNameAtom = XInternAtom(dpy, "_NET_WM_NAME", False);
  });
  x11::Pump();  // changes the server already reported are taken first
  std::vector<Hwnd> tops;
  bool kept = false;
  if (!TopLevelWindows(dpy, tops, false, kept)) return 0;
  // A search that finds nothing in the kept list asks the server: a window
  // made a moment ago, its report still on the way, is not missed.
  for (bool ask = false;; ask = true) {
    // Top of the stack first, as the phone's search goes.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
      std::u16string cls = KnownText(*it, false);
      if (cls.empty()) continue;  // helper windows of other clients
      if (!className.empty() && !EqualsNoCase(cls, className)) continue;
      if (!title.empty() && KnownText(*it, true) != title) continue;
      return *it;
    }
    if (ask || !kept || !TopLevelWindows(dpy, tops, true, kept)) return 0;
  }
}

Hwnd GetDesktopWindow() {
  if (Hwnd h = FindWindow(u"DesktopExplorerWindow", u"")) return h;
  return static_cast<Hwnd>(x11::Root());
}

}  // namespace plat
