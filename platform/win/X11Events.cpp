// Turns each X event into the phone's message for the right window and
// queues it on that window's thread. Runs on whichever thread read the event.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <mutex>

#include "platform/win/Input.h"
#include "platform/win/KeyMap.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowState.h"
#include "platform/win/X11Display.h"

namespace plat {
namespace detail {
extern std::atomic<Hwnd> g_swallowUp;
}
namespace {

std::atomic<Hwnd> g_capture{0};
std::atomic<x11::EventRouter> g_extraRouter{nullptr};
constexpr int kMaxWatchers = 16;
std::atomic<x11::EventRouter> g_watchers[kMaxWatchers];
std::atomic<int> g_watcherCount{0};

// Private messages the program declared as carrying addresses, one bit per
// message number.
std::atomic<std::uint64_t> g_addressMessages[0x10000 / 64];

// Messages whose parameters are addresses in the sender's memory: from
// another process they would be wild pointers here, so they are dropped.
bool CarriesPointers(std::uint32_t message) {
  switch (message) {
    case WM_CREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_ERASEBKGND:
    case 0x004E:  // WM_NOTIFY: the notification record
    case 0x0110:  // WM_INITDIALOG: the dialog's creation parameter
    case WM_INITMENUPOPUP:
    case WM_USER + 101:  // the Today screen's watermark request
    case WM_USER + 243:  // the Today screen's refresh query
    case detail::kServerDestroyedMessage:
      return true;
    default:
      return message < 0x10000 && (g_addressMessages[message / 64].load() >> (message % 64) & 1) != 0;
  }
}

void Queue(const detail::RecordPtr& r, const Msg& m) {
  if (auto q = detail::QueueOf(r->threadId)) {
    // Motion is coalesced: only the latest position matters.
    if (m.message == WM_MOUSEMOVE) {
      std::lock_guard<std::mutex> hold(q->m);
      if (!q->posted.empty() && q->posted.back().message == WM_MOUSEMOVE && q->posted.back().hwnd == m.hwnd) {
        q->posted.back() = m;
        return;
      }
    }
    detail::Push(*q, m);
  }
}

void RouteMouse(XEvent& ev, std::uint32_t message, int x, int y, int rootX, int rootY, Time time) {
  Hwnd target = static_cast<Hwnd>(ev.xany.window);
  if (Hwnd cap = g_capture; cap && detail::FindRecord(cap)) {
    Rect wr;
    if (cap != target && GetWindowRect(cap, wr)) {
      x = rootX - wr.left;
      y = rootY - wr.top;
    }
    target = cap;
  }
  detail::RecordPtr r = detail::FindRecord(target);
  if (!r) return;
  // A disabled window takes no input, nor do its children (the owner of a
  // message box is disabled while the box is up).
  for (detail::RecordPtr a = r; a; a = a->parent ? detail::FindRecord(a->parent) : nullptr)
    if (!a->enabled) return;
  if (message == WM_LBUTTONUP && detail::g_swallowUp.exchange(0) == target) return;  // ended a hold
  WParam keys = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
  if (message == WM_MOUSEMOVE && !(ev.xmotion.state & Button1Mask)) keys = 0;
  Queue(r, Msg{target, message, keys, MakeLParam(x, y), static_cast<std::uint32_t>(time), {rootX, rootY}});
}

void Route(XEvent& ev) {
  if (x11::EventRouter extra = g_extraRouter; extra) extra(ev);
  for (int i = 0, n = g_watcherCount.load(); i < n && i < kMaxWatchers; ++i)
    if (x11::EventRouter watcher = g_watchers[i].load()) watcher(ev);
  Hwnd hwnd = static_cast<Hwnd>(ev.xany.window);
  detail::RecordPtr r = detail::FindRecord(hwnd);
  switch (ev.type) {
    case Expose:
      if (r) {
        Rect area{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width, ev.xexpose.y + ev.xexpose.height};
        // One sent by another program may reach past the window.
        area = IntersectRect(area, Rect{0, 0, r->rect.Width(), r->rect.Height()});
        {
          std::lock_guard<std::mutex> hold(detail::TableLock());
          r->invalid = UnionRect(r->invalid, area);
          r->erase = true;  // windows have no X background: the erase paints it
        }
        detail::NotePaint(r->threadId);
      }
      break;
    case ClientMessage:
      if (r && ev.xclient.message_type == x11::MessageAtom() && ev.xclient.format == 32 &&
          !CarriesPointers(static_cast<std::uint32_t>(ev.xclient.data.l[0]))) {
        Msg m{hwnd, static_cast<std::uint32_t>(ev.xclient.data.l[0]),
              static_cast<WParam>(static_cast<std::uint32_t>(ev.xclient.data.l[1])),
              static_cast<LParam>(static_cast<std::int32_t>(ev.xclient.data.l[2])), 0, {}};
        Queue(r, m);
      }
      break;
    case ButtonPress:
      if (ev.xbutton.button == Button1) {
        if (r) {
          // No window manager: a tap gives its top-level window the X focus.
          ::Window top = ev.xbutton.window;
          detail::RecordPtr t = r;
          while (t && t->parent && !t->foreignParent) {
            top = t->parent;
            t = detail::FindRecord(t->parent);
          }
          if (t && !t->foreignParent) {
            XSetInputFocus(ev.xany.display, top, RevertToPointerRoot, CurrentTime);
            x11::AnnounceFocus(top);
          }
        }
        RouteMouse(ev, WM_LBUTTONDOWN, ev.xbutton.x, ev.xbutton.y, ev.xbutton.x_root, ev.xbutton.y_root,
                   ev.xbutton.time);
      }
      break;
    case ButtonRelease:
      if (ev.xbutton.button == Button1)
        RouteMouse(ev, WM_LBUTTONUP, ev.xbutton.x, ev.xbutton.y, ev.xbutton.x_root, ev.xbutton.y_root,
                   ev.xbutton.time);
      break;
    case MotionNotify:
      RouteMouse(ev, WM_MOUSEMOVE, ev.xmotion.x, ev.xmotion.y, ev.xmotion.x_root, ev.xmotion.y_root,
                 ev.xmotion.time);
      break;
    case KeyPress:
    case KeyRelease: {
      KeySym sym = 0;
      char buf[8];
      XLookupString(&ev.xkey, buf, sizeof buf, &sym, nullptr);
      if (sym == NoSymbol) {
        // A key given its symbol after this program read the keyboard map
        // (bytrove-device key types other characters on a borrowed key).
        int perCode = 0;
        if (KeySym* now = XGetKeyboardMapping(ev.xkey.display, static_cast<KeyCode>(ev.xkey.keycode), 1, &perCode)) {
          if (perCode > 0) sym = now[0];
          XFree(now);
        }
      }
      Hwnd target = GetFocus();
      if (!target) target = hwnd;
      detail::RecordPtr t = detail::FindRecord(target);
      if (!t || !t->enabled) break;
      std::uint32_t message = ev.type == KeyPress ? WM_KEYDOWN : WM_KEYUP;
      // lParam: repeat count 1; the character for TranslateMessage rides in
      // the upper half, which never crosses a process.
      LParam l = 1;
      // With Control held a letter is a command (Control+A), not text.
      char16_t typed = (ev.xkey.state & ControlMask) ? 0 : CharOfSym(sym);
      if (message == WM_KEYDOWN) l |= static_cast<LParam>(static_cast<std::uint64_t>(typed) << 32);
      Queue(t, Msg{target, message, VirtualKeyOfSym(sym), l, static_cast<std::uint32_t>(ev.xkey.time), {}});
      break;
    }
    case DestroyNotify:
      // The server destroyed one of our windows with a parent of another
      // process: its thread forgets it.
      if (r && !r->destroying && ev.xdestroywindow.window == ev.xany.window)
        Queue(r, Msg{hwnd, detail::kServerDestroyedMessage, 0, 0, 0, {}});
      break;
    default:
      break;
  }
}

}  // namespace

void InstallEventRouter() {
  static std::once_flag once;
  std::call_once(once, [] { x11::SetEventRouter(Route); });
}

void SetExtraEventRouter(x11::EventRouter router) { g_extraRouter = router; }

void DeclareAddressMessage(std::uint32_t message) {
  if (message < 0x10000) g_addressMessages[message / 64].fetch_or(std::uint64_t{1} << (message % 64));
}

void AddEventWatcher(x11::EventRouter watcher) {
  InstallEventRouter();
  int slot = g_watcherCount.fetch_add(1);
  if (slot < kMaxWatchers) g_watchers[slot] = watcher;
}

Hwnd SetCapture(Hwnd hwnd) { return g_capture.exchange(hwnd); }
bool ReleaseCapture() {
  g_capture = 0;
  return true;
}
Hwnd GetCapture() { return g_capture; }

}  // namespace plat
