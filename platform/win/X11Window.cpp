// Windows on X: creation, destruction, geometry, text, focus and lookup.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/base/Text.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"
#include "platform/win/WindowState.h"
#include "platform/win/X11Display.h"

namespace plat {

// Called by each window creation before its X window is made.
void InstallEventRouter();  // X11Events.cpp

namespace {

std::mutex g_classLock;
std::map<std::u16string, WndClass> g_classes;  // by name folded to lower case
// The layer's own focus window, one for the whole process; GetFocus checks it against the record
// table before returning it.
std::atomic<Hwnd> g_focus{0};

// Each UTF-16 unit is folded on its own; registering, unregistering and lookup all go through this
// key, so "Button" and "BUTTON" name one class.
std::u16string ClassKey(std::u16string_view name) {
  std::u16string key(name);
  for (auto& c : key) c = FoldCase(c);
  return key;
}

// Adds the default class only when it is missing, so a class registered under that name earlier
// stays as it is.
void EnsureDefaultClass() {
  std::lock_guard<std::mutex> hold(g_classLock);
  auto key = ClassKey(kDefaultWindowClass);
  if (!g_classes.count(key)) g_classes[key] = WndClass{std::u16string(kDefaultWindowClass), DefWindowProc, nullptr};
}

// The text goes to both WM_NAME and _NET_WM_NAME as UTF8_STRING; GetWindowText in another process
// reads _NET_WM_NAME first and falls back to WM_NAME. The flush lets other clients see the change
// at once.
void SetNameProperties(Hwnd hwnd, std::u16string_view text) {
  x11::XLock lock;
  Display* dpy = x11::Dpy();
  if (!dpy) return;
  std::string utf8 = WideToUtf8(text);
  Atom utf8Type = XInternAtom(dpy, "UTF8_STRING", False);
  auto bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  int n = static_cast<int>(utf8.size());
  XChangeProperty(dpy, hwnd, XA_WM_NAME, utf8Type, 8, PropModeReplace, bytes, n);
  XChangeProperty(dpy, hwnd, XInternAtom(dpy, "_NET_WM_NAME", False), utf8Type, 8, PropModeReplace, bytes, n);
  XFlush(dpy);
}

// The control id is published as a cardinal property on the X window; SetWindowLong with GWL_ID
// calls this again so the property follows the record.
void SetIdProperty(Hwnd hwnd, int id) {
  long v = id;
  x11::SetCardinalProperty(hwnd, "_BYTROVE_CONTROL_ID", &v, 1);
}

// The thread's other top-level windows that stay above the rest (message
// boxes, menus, drop-down lists), when `raised` is an ordinary top-level
// window: raised above it, a question the user must answer stays in sight.
std::vector<Hwnd> TopmostAbove(const detail::RecordPtr& raised) {
  std::vector<Hwnd> above;
  // Child windows and windows that are topmost themselves get an empty list, so raising them
  // raises nothing else.
  if (raised->parent != 0 || (raised->exStyle & WS_EX_TOPMOST)) return above;
  for (const detail::RecordPtr& t : detail::RecordsOfThread(raised->threadId))
    if (t->parent == 0 && (t->exStyle & WS_EX_TOPMOST) && t->visible && t->hwnd != raised->hwnd) above.push_back(t->hwnd);
  return above;
}

// Maps or unmaps the X window to match the record: a window is on screen
// while it is visible and has a size (X has no empty windows).
void SyncMapped(const detail::RecordPtr& r) {
  const std::vector<Hwnd> above = TopmostAbove(r);
  x11::XLock lock;
  Display* dpy = x11::Dpy();
  if (!dpy) return;
  if (r->visible && !r->rect.IsEmpty()) {
    if (r->parent == 0) {
      // XMapRaised maps and raises the window; each of the thread's topmost windows is then raised
      // again so it ends above it.
      XMapRaised(dpy, r->hwnd);
      for (Hwnd h : above) XRaiseWindow(dpy, h);
    } else {
      XMapWindow(dpy, r->hwnd);
    }
  } else {
    XUnmapWindow(dpy, r->hwnd);
    if (r->parent == 0) x11::AnnounceFocus(0);  // the focus may have gone with it
  }
  XFlush(dpy);
}

// Gives a top-level window the X keyboard focus when it is on screen; keys
// reaching it are then routed to the layer's own focus window.
bool TakeXFocus(Hwnd top) {
  x11::ErrorTrap trap;
  Display* dpy = x11::Dpy();
  if (!dpy || !top) return false;
  XWindowAttributes a;
  // XSetInputFocus needs a viewable window, so an unmapped or hidden one is refused here and false
  // is returned.
  if (!XGetWindowAttributes(dpy, top, &a) || a.map_state != IsViewable) return false;
  XSetInputFocus(dpy, top, RevertToPointerRoot, CurrentTime);
  x11::AnnounceFocus(top);
  return !trap.Failed();
}

// Screen position of a window's client origin.
// Where other programs' top-level windows are, kept from the server's
// reports of every move and resize once watched: the title bar icon and the
// Today item ask where their foreign parent is with each paint.
struct Place {
  bool topLevel = false;  // false: inside another window, asked of the server
  Rect rect;
};
// Each window's place is kept until its own StructureNotify reports move, reparent or destroy it.
std::mutex g_placesLock;
std::map<Hwnd, Place> g_places;
// Counts reports that touched a kept entry; a reader compares it before and after asking the
// server and drops what it read when it moved.
std::uint64_t g_placeChanges = 0;

void FollowPlaces(XEvent& ev) {
  if (ev.type != ConfigureNotify && ev.type != DestroyNotify && ev.type != ReparentNotify) return;
  // With StructureNotifyMask on the window itself, the event's window equals the configured
  // window; a report that differs concerns a child and is ignored.
  if (ev.xany.window != ev.xconfigure.window && ev.type == ConfigureNotify) return;  // a child's report
  std::lock_guard<std::mutex> hold(g_placesLock);
  Hwnd w = static_cast<Hwnd>(ev.type == ConfigureNotify   ? ev.xconfigure.window
                             : ev.type == DestroyNotify   ? ev.xdestroywindow.window
                                                          : ev.xreparent.window);
  auto it = g_places.find(w);
  if (it == g_places.end()) return;
  ++g_placeChanges;
  if (ev.type != ConfigureNotify) {
    g_places.erase(it);  // gone, or no longer a top-level window
    return;
  }
  const XConfigureEvent& c = ev.xconfigure;
  // ConfigureNotify positions are relative to the parent, which for a top-level window is the
  // root; the border is added so the rectangle is the inside. Example: x 100, border 2, width 300
  // gives left 102, right 402.
  if (it->second.topLevel)
    it->second.rect = {c.x + c.border_width, c.y + c.border_width, c.x + c.border_width + c.width,
                c.y + c.border_width + c.height};
}

// The screen rectangle of another program's top-level window, false when
// the server must be asked each time (not top-level, or gone).
bool ForeignPlace(Hwnd hwnd, Rect& out) {
  Display* dpy = x11::Dpy();
  if (!dpy || !hwnd) return false;
  static std::once_flag following;
  std::call_once(following, [] { AddEventWatcher(FollowPlaces); });
  // Reports already waiting are handled before the cache is read, so a move the server has sent is
  // not missed.
  x11::Pump();  // moves the server already reported are taken first
  std::uint64_t changes = 0;
  {
    std::lock_guard<std::mutex> hold(g_placesLock);
    auto it = g_places.find(hwnd);
    if (it != g_places.end()) {
      out = it->second.rect;
      return it->second.topLevel;
    }
    changes = g_placeChanges;
  }
  // The window is watched before it is read, so later moves arrive as events; a window that cannot
  // be watched gives false.
  if (!x11::SelectMoreEvents(hwnd, StructureNotifyMask)) return false;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  bool read = false;
  {
    x11::ErrorTrap trap;
    read = XQueryTree(dpy, hwnd, &root, &parent, &children, &count) &&
           XGetGeometry(dpy, hwnd, &root, &x, &y, &w, &h, &border, &depth) && !trap.Failed();
  }
  if (children) XFree(children);
  if (!read) return false;
  Place place;
  // A window whose X parent is not the root is kept too, with topLevel false, so later calls
  // answer false at once and the caller asks the server until a reparent or destroy drops the
  // entry.
  place.topLevel = parent == x11::Root();
  place.rect = {x + static_cast<int>(border), y + static_cast<int>(border), x + static_cast<int>(border + w),
                y + static_cast<int>(border + h)};
  out = place.rect;
  std::lock_guard<std::mutex> hold(g_placesLock);
  if (changes == g_placeChanges) g_places[hwnd] = place;  // nothing moved while reading: keep it
  return place.topLevel;
}

// Sums each record's left and top while climbing: child rectangles are relative to their parent,
// top-level ones are on the screen. Example: a child at (10,5) in a top-level window at (200,100)
// gives (210,105).
bool OriginOnScreen(Hwnd hwnd, Point& out) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  Point p;
  while (r && !r->foreignParent) {
    p.x += r->rect.left;
    p.y += r->rect.top;
    if (r->parent == 0) {
      out = p;
      return true;
    }
    hwnd = r->parent;
    r = detail::FindRecord(hwnd);
  }
  // One of ours inside another program's top-level window: from where that
  // window is known to be.
  Rect place;
  // The climb stopped on a record whose parent belongs to another program; that parent's kept
  // place plus the record's own offset gives the origin.
  if (r && ForeignPlace(r->parent, place)) {
    out = {p.x + place.left + r->rect.left, p.y + place.top + r->rect.top};
    return true;
  }
  // Through the server: another process's window, or one of ours inside it.
  x11::ErrorTrap trap;
  Display* dpy = x11::Dpy();
  if (!dpy) return false;
  int x = 0, y = 0;
  ::Window child;
  // When r is null, hwnd is the first handle with no record (the one asked for, or a parent whose
  // record is gone); p already holds the offsets gathered below it.
  if (!XTranslateCoordinates(dpy, r ? r->hwnd : hwnd, x11::Root(), 0, 0, &x, &y, &child)) return false;
  if (trap.Failed()) return false;
  out = {p.x + x, p.y + y};
  return true;
}

}  // namespace

// All four edges must match, so two empty rectangles with different edges are unequal.
bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

Rect UnionRect(const Rect& a, const Rect& b) {
  // An empty side is ignored. Example: {0,0,10,10} with {5,5,20,8} gives {0,0,20,10}.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

Rect IntersectRect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // No overlap gives an empty Rect{} rather than an inverted one. Example: {0,0,10,10} with
  // {20,0,30,10} would give left 20, right 10, so {} is returned.
  return r.IsEmpty() ? Rect{} : r;
}

Rect OffsetRect(const Rect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

bool HasDisplay() { return x11::Dpy() != nullptr; }

// Fails on an empty name, a null procedure, or a name already registered in any case; an existing
// class is never replaced.
bool RegisterClass(const WndClass& wc) {
  if (wc.name.empty() || !wc.proc) return false;
  std::lock_guard<std::mutex> hold(g_classLock);
  auto key = ClassKey(wc.name);
  if (g_classes.count(key)) return false;
  g_classes[key] = wc;
  return true;
}

bool UnregisterClass(std::u16string_view name, Instance) {
  std::lock_guard<std::mutex> hold(g_classLock);
  return g_classes.erase(ClassKey(name)) > 0;
}

bool GetClassInfo(std::u16string_view name, WndClass& out) {
  // The default class exists only once it has been asked for by name, in any case.
  if (EqualsNoCase(name, kDefaultWindowClass)) EnsureDefaultClass();
  std::lock_guard<std::mutex> hold(g_classLock);
  auto it = g_classes.find(ClassKey(name));
  if (it == g_classes.end()) return false;
  out = it->second;
  return true;
}

namespace detail {

Hwnd CreateWindowImpl(std::uint32_t exStyle, std::u16string_view className, std::u16string_view title,
                      std::uint32_t style, int x, int y, int width, int height, Hwnd parent, std::uint32_t id,
                      Instance instance, void* createParam, WindowObject* object) {
  Display* dpy = x11::Dpy();
  if (!dpy) return 0;
  InstallEventRouter();
  // An empty class name means the default class.
  if (className.empty()) className = kDefaultWindowClass;
  WndClass wc;
  if (!GetClassInfo(className, wc)) return 0;
  bool child = (style & WS_CHILD) != 0;
  if (child && !parent) return 0;
  if (!child) {
    Rect work = GetWorkArea();
    // For a top-level window, x alone selects the default position (y follows the work area too),
    // and width alone selects the default size. Example: x CW_USEDEFAULT, y 50 still gives y =
    // work.top.
    if (x == CW_USEDEFAULT) x = work.left, y = work.top;
    if (width == CW_USEDEFAULT) width = work.Width(), height = work.Height();
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // A child window, or a top-level one whose y alone was CW_USEDEFAULT, gets 0 here.
  if (x == CW_USEDEFAULT) x = 0;
  if (y == CW_USEDEFAULT) y = 0;

  auto r = std::make_shared<WindowRecord>();
  r->threadId = GetCurrentThreadId();
  r->className = wc.name;
  r->proc = wc.proc;
  r->object = object;
  r->instance = instance;
  r->background = wc.background;
  r->text = std::u16string(title);
  // WS_VISIBLE is kept out of the record's style; the window is shown only after WM_CREATE
  // succeeds, through ShowWindow.
  r->style = style & ~WS_VISIBLE;
  r->exStyle = exStyle;
  r->id = static_cast<int>(id);
  r->parent = child ? parent : 0;
  // A top-level window's parent argument becomes its owner, so DestroyWindow on the owner also
  // destroys it.
  r->owner = child ? 0 : parent;
  r->rect = {x, y, x + width, y + height};
  r->enabled = (style & WS_DISABLED) == 0;
  // A child whose parent is not one of this process's records sits inside another program's
  // window; focus and position code stop climbing there.
  r->foreignParent = child && !FindRecord(parent);
  detail::CurrentQueue();

  {
    x11::ErrorTrap trap;
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;
    // Top-level windows are override-redirect, so a window manager neither moves nor decorates
    // them; children use the normal setting.
    attrs.override_redirect = child ? False : True;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask | KeyPressMask |
                       KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
    ::Window xparent = child ? parent : x11::Root();
    ::Window w = XCreateWindow(dpy, xparent, x, y, width > 0 ? width : 1, height > 0 ? height : 1, 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixmap | CWOverrideRedirect | CWEventMask, &attrs);
    if (trap.Failed() || !w) {
      if (w) XDestroyWindow(dpy, w);
      return 0;  // a stale parent
    }
    r->hwnd = static_cast<Hwnd>(w);
    std::string cls = WideToUtf8(wc.name);
    // Both class hint strings carry the class name; GetClassName in another process reads
    // res_class, which FindWindow compares.
    XClassHint hint{cls.data(), cls.data()};
    XSetClassHint(dpy, w, &hint);
    long pid = getpid();
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
  }
  SetNameProperties(r->hwnd, r->text);
  SetIdProperty(r->hwnd, r->id);
  // The record exists before WM_CREATE, so the procedure can find its own window and call the
  // other functions on it.
  AddRecord(r);
  if (object) {
    AttachWindowObject(r->hwnd, object);
  }

  CreateStruct cs;
  cs.createParams = createParam;
  cs.instance = instance;
  cs.parent = parent;
  cs.x = x, cs.y = y, cs.cx = width, cs.cy = height;
  cs.style = style;
  cs.name = title;
  cs.className = wc.name;
  cs.exStyle = exStyle;
  // A procedure answering -1 to WM_CREATE fails the creation; the window is destroyed and 0
  // returned.
  if (CallWindow(r, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) == -1) {
    DestroyWindow(r->hwnd);
    return 0;
  }
  if (!FindRecord(r->hwnd)) return 0;  // destroyed during WM_CREATE
  // The window is shown only when the caller asked for WS_VISIBLE and it survived creation.
  if (style & WS_VISIBLE) ShowWindow(r->hwnd, SW_SHOW);
  return r->hwnd;
}

// Tears down only the record side, without asking the server to destroy anything: children are
// forgotten first, each getting WM_DESTROY before its parent, and the destroying flag stops a
// second pass over the same window.
void ForgetDestroyedWindow(Hwnd hwnd) {
  RecordPtr r = FindRecord(hwnd);
  if (!r || r->destroying) return;
  r->destroying = true;
  for (const RecordPtr& c : ChildrenOf(hwnd)) ForgetDestroyedWindow(c->hwnd);
  CallWindow(r, WM_DESTROY, 0, 0);
  if (g_focus == hwnd) g_focus = 0;
  ForgetTimersOf(hwnd, r->threadId);
  RemoveRecord(hwnd);
  // The object is detached after the record is removed and its pointer cleared, so the record no
  // longer refers to it.
  if (WindowObject* o = r->object) {
    r->object = nullptr;
    DetachWindowObject(o);
  }
}

}  // namespace detail

Hwnd CreateWindowEx(std::uint32_t exStyle, std::u16string_view className, std::u16string_view title,
                    std::uint32_t style, int x, int y, int width, int height, Hwnd parent, std::uint32_t id,
                    Instance instance, void* createParam) {
  return detail::CreateWindowImpl(exStyle, className, title, style, x, y, width, height, parent, id, instance,
                                  createParam, nullptr);
}

// Children and owned windows go first, then this window gets WM_DESTROY, then its X window, timers
// and record go. A second call while this runs finds the destroying flag and returns false.
bool DestroyWindow(Hwnd hwnd) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r || r->destroying) return false;
  r->destroying = true;
  for (const detail::RecordPtr& c : detail::ChildrenOf(hwnd)) DestroyWindow(c->hwnd);
  for (const detail::RecordPtr& o : detail::OwnedBy(hwnd)) DestroyWindow(o->hwnd);
  detail::CallWindow(r, WM_DESTROY, 0, 0);
  if (g_focus == hwnd) g_focus = 0;
  {
    x11::ErrorTrap trap;  // the window may be gone already with a foreign parent
    if (Display* dpy = x11::Dpy()) {
      // Destroying the X window also destroys its X subwindows; the children's records were
      // already handled above.
      XDestroyWindow(dpy, hwnd);
      if (r->parent == 0) x11::AnnounceFocus(0);  // the focus may have gone with it
      XFlush(dpy);
    }
  }
  detail::ForgetTimersOf(hwnd, r->threadId);
  detail::RemoveRecord(hwnd);
  if (WindowObject* o = r->object) {
    r->object = nullptr;
    DetachWindowObject(o);
  }
  return true;
}

// True for any existing X window, not only this process's, by asking the server for its
// attributes.
bool IsWindow(Hwnd hwnd) {
  if (hwnd == 0) return false;
  if (detail::FindRecord(hwnd)) return true;
  Display* dpy = x11::Dpy();
  if (!dpy) return false;
  x11::ErrorTrap trap;
  XWindowAttributes a;
  return XGetWindowAttributes(dpy, hwnd, &a) && !trap.Failed();
}

bool IsWindowVisible(Hwnd hwnd) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) {
    Display* dpy = x11::Dpy();
    if (!dpy || !hwnd) return false;
    x11::ErrorTrap trap;
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, hwnd, &a) && !trap.Failed() && a.map_state == IsViewable;
  }
  // Ours is visible only while every record up the chain is; the climb stops at the top or at a
  // parent with no record, as with a foreign parent.
  for (; r; r = detail::FindRecord(r->parent)) {
    if (!r->visible) return false;
    if (r->parent == 0) break;
  }
  return true;
}

bool IsWindowEnabled(Hwnd hwnd) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  return r && r->enabled;
}

// Returns the earlier visibility; any command but SW_HIDE shows. A call that changes nothing
// returns at once and sends no messages.
bool ShowWindow(Hwnd hwnd, int command) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return false;
  bool was = r->visible;
  bool show = command != SW_HIDE;
  if (show == was) return was;
  r->visible = show;
  if (show)
    r->style |= WS_VISIBLE;
  else
    r->style &= ~WS_VISIBLE;
  detail::CallWindow(r, WM_SHOWWINDOW, show ? 1 : 0, 0);
  SyncMapped(r);
  // A newly shown window is invalidated whole, with the background erased on the next paint.
  if (show) InvalidateRect(hwnd, nullptr, true);
  // No window manager activates a program's main window: showing it takes
  // the keyboard unless the focus is already inside it. (Popups, dialogs and
  // menus place their focus themselves.)
  // A focus placed inside the window while it was hidden could not take
  // the X keyboard then: it does now.
  if (show && r->parent == 0 && r->enabled) {
    // A window that is already active only takes the X keyboard back; others get the layer's focus
    // unless they are popups or shown with SW_SHOWNA.
    if (GetActiveWindow() == hwnd)
      TakeXFocus(hwnd);
    else if (!(r->style & WS_POPUP) && command != SW_SHOWNA)
      SetFocus(hwnd);
  }
  return was;
}

// Returns whether the window was disabled before; a call that changes nothing returns at once.
// Disabling the focus window clears the focus first.
bool EnableWindow(Hwnd hwnd, bool enable) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return false;
  bool wasDisabled = !r->enabled;
  if (r->enabled == enable) return wasDisabled;
  r->enabled = enable;
  if (enable)
    r->style &= ~WS_DISABLED;
  else
    r->style |= WS_DISABLED;
  if (!enable && g_focus == hwnd) SetFocus(0);
  detail::CallWindow(r, WM_ENABLE, enable ? 1 : 0, 0);
  InvalidateRect(hwnd, nullptr, true);
  return wasDisabled;
}

bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int width, int height, std::uint32_t flags) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return false;
  Rect old = r->rect;
  if (flags & SWP_NOMOVE) x = old.left, y = old.top;
  if (flags & SWP_NOSIZE) width = old.Width(), height = old.Height();
  // Negative sizes become 0 in the record; the X window gets at least 1, as at creation.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  r->rect = {x, y, x + width, y + height};
  {
    // Only HWND_TOP and HWND_TOPMOST raise; HWND_TOPMOST does not set WS_EX_TOPMOST on the record.
    const bool raise = !(flags & SWP_NOZORDER) && (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST);
    const std::vector<Hwnd> above = raise ? TopmostAbove(r) : std::vector<Hwnd>();
    x11::XLock lock;
    Display* dpy = x11::Dpy();
    // With no display the record already holds the new rectangle and false is returned.
    if (!dpy) return false;
    XMoveResizeWindow(dpy, hwnd, x, y, width > 0 ? width : 1, height > 0 ? height : 1);
    if (raise) {
      XRaiseWindow(dpy, hwnd);
      for (Hwnd h : above) XRaiseWindow(dpy, h);
    }
    XFlush(dpy);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  // A size going to or from empty changes whether the window may be mapped.
  if (old.IsEmpty() != r->rect.IsEmpty()) SyncMapped(r);
  // WM_MOVE and WM_SIZE follow the X change, and only for a real change; a new size also
  // invalidates the whole window.
  if (old.left != x || old.top != y) detail::CallWindow(r, WM_MOVE, 0, MakeLParam(x, y));
  if (old.Width() != width || old.Height() != height) {
    detail::CallWindow(r, WM_SIZE, 0, MakeLParam(width, height));
    InvalidateRect(hwnd, nullptr, true);
  }
  return true;
}

bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
  if (!SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER)) return false;
  // A size change already invalidated the window; repaint asks for it even when only the position
  // changed.
  if (repaint) InvalidateRect(hwnd, nullptr, true);
  return true;
}

// Raises without moving or resizing, so only the z-order part of SetWindowPos acts.
bool BringWindowToTop(Hwnd hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

bool SetForegroundWindow(Hwnd hwnd) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) {
    // Another process's window: raise it and give it the keyboard through
    // the server; that process routes the keys to its own focus window.
    {
      x11::ErrorTrap trap;
      Display* dpy = x11::Dpy();
      if (!dpy || !hwnd) return false;
      XRaiseWindow(dpy, hwnd);
      if (trap.Failed()) return false;
    }
    TakeXFocus(hwnd);
    return true;
  }
  // One of ours: raised, then the layer's focus goes into it unless it is already somewhere
  // inside.
  BringWindowToTop(hwnd);
  Hwnd focus = GetFocus();
  bool inside = false;
  // Climbs from the focus window through its parents; reaching hwnd means the focus is inside it.
  for (detail::RecordPtr f = detail::FindRecord(focus); f; f = detail::FindRecord(f->parent))
    if (f->hwnd == hwnd) inside = true;
  // With the focus already inside, the keyboard may still be elsewhere
  // (another process took it): take it back.
  if (!inside)
    SetFocus(hwnd);
  else if (r->parent == 0)
    TakeXFocus(hwnd);
  return true;
}

// Ours: screen origin from the record chain plus the record's size. Foreign: the kept place of a
// top-level window, else the server's geometry, whose width and height exclude the border.
bool GetWindowRect(Hwnd hwnd, Rect& out) {
  if (detail::RecordPtr r = detail::FindRecord(hwnd)) {
    Point origin;
    if (!OriginOnScreen(hwnd, origin)) return false;
    out = {origin.x, origin.y, origin.x + r->rect.Width(), origin.y + r->rect.Height()};
    return true;
  }
  if (ForeignPlace(hwnd, out)) return true;
  Display* dpy = x11::Dpy();
  if (!dpy || !hwnd) return false;
  x11::ErrorTrap trap;
  ::Window root, child;
  int x, y, sx, sy;
  unsigned w, h, border, depth;
  if (!XGetGeometry(dpy, hwnd, &root, &x, &y, &w, &h, &border, &depth)) return false;
  // Translating (0,0) to the root gives the screen position of the inside corner, so the border is
  // left out.
  if (!XTranslateCoordinates(dpy, hwnd, root, 0, 0, &sx, &sy, &child)) return false;
  if (trap.Failed()) return false;
  out = {sx, sy, sx + static_cast<int>(w), sy + static_cast<int>(h)};
  return true;
}

bool GetClientRect(Hwnd hwnd, Rect& out) {
  if (detail::RecordPtr r = detail::FindRecord(hwnd)) {
    // There is no non-client area here: the client rectangle is the window's size at (0,0).
    out = {0, 0, r->rect.Width(), r->rect.Height()};
    return true;
  }
  Rect w;
  if (!GetWindowRect(hwnd, w)) return false;
  out = {0, 0, w.Width(), w.Height()};
  return true;
}

// Client and window origins coincide, so the window rectangle's corner is the offset.
bool ClientToScreen(Hwnd hwnd, Point& p) {
  Rect w;
  if (!GetWindowRect(hwnd, w)) return false;
  p.x += w.left;
  p.y += w.top;
  return true;
}

bool ScreenToClient(Hwnd hwnd, Point& p) {
  Rect w;
  if (!GetWindowRect(hwnd, w)) return false;
  p.x -= w.left;
  p.y -= w.top;
  return true;
}

// Depth first: the first visible child, in ChildrenOf order, that holds the point decides; with
// none, hwnd itself is returned, and 0 when the point lies outside it. A hidden child and
// everything in it are skipped.
Hwnd ChildWindowFromScreenPoint(Hwnd hwnd, Point screen) {
  Rect w;
  if (!GetWindowRect(hwnd, w) || !w.Contains(screen)) return 0;
  for (const detail::RecordPtr& c : detail::ChildrenOf(hwnd)) {
    if (!c->visible) continue;
    if (Hwnd h = ChildWindowFromScreenPoint(c->hwnd, screen)) return h;
  }
  return hwnd;
}

// Sent as WM_SETTEXT so the window's procedure sees the change; the copy gives it a
// null-terminated string. Another program's window gets false.
bool SetWindowText(Hwnd hwnd, std::u16string_view text) {
  if (!detail::FindRecord(hwnd)) return false;
  std::u16string copy(text);
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LParam>(copy.c_str())) != 0;
}

std::u16string GetWindowText(Hwnd hwnd) {
  if (detail::RecordPtr r = detail::FindRecord(hwnd)) return r->text;
  if (!hwnd) return {};
  // Same order as other clients use: _NET_WM_NAME, then WM_NAME when that is empty or missing.
  std::string s = x11::GetUtf8Property(hwnd, "_NET_WM_NAME");
  if (s.empty()) s = x11::GetUtf8Property(hwnd, "WM_NAME");
  return Utf8ToWide(s);
}

std::u16string GetClassName(Hwnd hwnd) {
  if (detail::RecordPtr r = detail::FindRecord(hwnd)) return r->className;
  Display* dpy = x11::Dpy();
  if (!dpy || !hwnd) return {};
  x11::ErrorTrap trap;
  XClassHint hint{};
  std::u16string out;
  if (XGetClassHint(dpy, hwnd, &hint)) {
    // Only res_class is used; both strings Xlib allocated are freed.
    if (hint.res_class) out = Utf8ToWide(hint.res_class);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  return out;
}

Hwnd GetParent(Hwnd hwnd) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return 0;
  // A top-level window answers with its owner.
  return r->parent ? r->parent : r->owner;
}

Hwnd GetWindow(Hwnd hwnd, int relation) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return 0;
  // Only GW_OWNER and GW_CHILD are answered; any other relation gives 0.
  if (relation == GW_OWNER) return r->owner;
  if (relation == GW_CHILD) {
    auto kids = detail::ChildrenOf(hwnd);
    return kids.empty() ? 0 : kids.front()->hwnd;
  }
  return 0;
}

Hwnd SetParent(Hwnd hwnd, Hwnd parent) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  // Only WS_CHILD windows can move, and only into a nonzero parent; the window keeps its position,
  // now relative to the new parent.
  if (!r || !(r->style & WS_CHILD) || !parent) return 0;
  Hwnd old = r->parent;
  x11::ErrorTrap trap;
  Display* dpy = x11::Dpy();
  XReparentWindow(dpy, hwnd, parent, r->rect.left, r->rect.top);
  if (trap.Failed()) return 0;
  r->parent = parent;
  // foreignParent is worked out again, as at creation, for the new parent.
  r->foreignParent = !detail::FindRecord(parent);
  return old;
}

Hwnd GetDlgItem(Hwnd parent, int id) {
  // Only direct children are searched; with duplicate ids the first in ChildrenOf order wins.
  for (const detail::RecordPtr& c : detail::ChildrenOf(parent))
    if (c->id == id) return c->hwnd;
  return 0;
}

int GetDlgCtrlID(Hwnd hwnd) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  return r ? r->id : 0;
}

std::intptr_t GetWindowLong(Hwnd hwnd, int index) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return 0;
  switch (index) {
    case GWL_STYLE:
      // WS_VISIBLE is taken from the visible flag, since the stored style never keeps it after
      // SetWindowLong.
      return r->style | (r->visible ? WS_VISIBLE : 0);
    case GWL_EXSTYLE:
      return r->exStyle;
    case GWL_ID:
      return r->id;
    case GWL_USERDATA:
      return r->userData;
    default:
      return 0;
  }
}

std::intptr_t SetWindowLong(Hwnd hwnd, int index, std::intptr_t value) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return 0;
  // The old value is read before the change, in the form GetWindowLong gives.
  std::intptr_t old = GetWindowLong(hwnd, index);
  switch (index) {
    case GWL_STYLE:
      // WS_VISIBLE in the new style is dropped: setting a style neither shows nor hides the
      // window.
      r->style = static_cast<std::uint32_t>(value) & ~WS_VISIBLE;
      break;
    case GWL_EXSTYLE:
      r->exStyle = static_cast<std::uint32_t>(value);
      break;
    case GWL_ID:
      r->id = static_cast<int>(value);
      SetIdProperty(hwnd, r->id);
      break;
    case GWL_USERDATA:
      r->userData = value;
      break;
    default:
      // An unknown index changes nothing and returns 0.
      return 0;
  }
  return old;
}

// Passing 0 clears the focus; an unknown or disabled window is refused with 0 and nothing changes.
// Returns the previous focus.
Hwnd SetFocus(Hwnd hwnd) {
  Hwnd previous = g_focus;
  if (hwnd == previous) return previous;
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (hwnd && (!r || !r->enabled)) return 0;
  // The new focus is stored before WM_KILLFOCUS, so the losing window's procedure already sees it
  // in GetFocus.
  g_focus = hwnd;
  if (detail::RecordPtr p = detail::FindRecord(previous)) detail::CallWindow(p, WM_KILLFOCUS, hwnd, 0);
  if (r) {
    // Keys go to the X window that has the focus; the layer then routes
    // them to its own focus window.
    detail::RecordPtr top = r;
    // Climbs to this process's topmost record in the chain, stopping at a parent that belongs to
    // another program.
    while (top->parent && !top->foreignParent) {
      detail::RecordPtr up = detail::FindRecord(top->parent);
      if (!up) break;
      top = up;
    }
    {
      x11::ErrorTrap trap;
      if (Display* dpy = x11::Dpy()) {
        // A hidden top window cannot take the X keyboard; ShowWindow takes it when the window is
        // shown.
        if (IsWindowVisible(top->hwnd)) {
          XSetInputFocus(dpy, top->hwnd, RevertToPointerRoot, CurrentTime);
          x11::AnnounceFocus(top->hwnd);
        }
        XFlush(dpy);
      }
    }
    // WM_SETFOCUS is skipped when the WM_KILLFOCUS handler moved the focus elsewhere.
    if (g_focus == hwnd) detail::CallWindow(r, WM_SETFOCUS, previous, 0);
  }
  return previous;
}

Hwnd GetFocus() {
  Hwnd f = g_focus;
  // A focus window destroyed without going through DestroyWindow reads as no focus.
  return detail::FindRecord(f) ? f : 0;
}

Hwnd GetActiveWindow() {
  detail::RecordPtr r = detail::FindRecord(GetFocus());
  while (r && r->parent) r = detail::FindRecord(r->parent);
  return r ? r->hwnd : 0;
}


std::uint32_t GetWindowThreadId(Hwnd hwnd) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  return r ? r->threadId : 0;
}

LResult CallWindowProc(WndProc proc, Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
  // A null procedure falls back to the default handling.
  return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

LResult DefWindowProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return 0;
  switch (message) {
    case WM_SETTEXT: {
      const char16_t* text = reinterpret_cast<const char16_t*>(lParam);
      r->text = text ? std::u16string(text) : std::u16string();
      SetNameProperties(hwnd, r->text);
      // A shown top-level window's new caption is the title bar's to show.
      if (r->parent == 0 && r->visible) x11::AnnounceFocus(hwnd);
      return 1;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LResult>(r->text.size());
    case WM_GETTEXT: {
      char16_t* buffer = reinterpret_cast<char16_t*>(lParam);
      if (!buffer || wParam == 0) return 0;
      // wParam is the buffer size with room for the terminator. Example: wParam 4 and text "Hello"
      // copy "Hel" and return 3.
      std::size_t n = std::min<std::size_t>(wParam - 1, r->text.size());
      r->text.copy(buffer, n);
      buffer[n] = 0;
      return static_cast<LResult>(n);
    }
    case WM_PAINT: {
      PaintStruct ps;
      // Begin and end paint with nothing drawn: the invalid area is cleared, so WM_PAINT does not
      // repeat, and the buffer is copied to the window.
      BeginPaint(hwnd, ps);
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      Painter* p = reinterpret_cast<Painter*>(wParam);
      // 0 means not erased, and BeginPaint then sets ps.erase to true; a window whose class has no
      // brush always answers 0.
      if (!p || r->background == kNoBrush) return 0;
      p->FillRect({0, 0, r->rect.Width(), r->rect.Height()}, r->background);
      return 1;
    }
    case WM_CLOSE:
      // Closing destroys the window unless its own procedure handles WM_CLOSE itself.
      DestroyWindow(hwnd);
      return 0;
    default:
      return 0;
  }
}

}  // namespace plat
