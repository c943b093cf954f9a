// Invalidation and begin/end paint: a paint draws into an off-screen buffer
// that EndPaint copies to the X window.
#include <X11/Xlib.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/win/WindowState.h"
#include "platform/win/X11Display.h"

namespace plat {

namespace {

// A window of another program: its owner is sent an exposure of the area,
// as the server would send one, and repaints it. Sent rather than made by
// clearing the area, which would expose nothing where the window is
// covered, as by the very window that makes it move.
bool ExposeForeignWindow(Hwnd hwnd, const Rect* rect) {
  x11::XLock lock;
  Display* dpy = x11::Dpy();
  if (!dpy || !hwnd) return false;
  if (rect && rect->IsEmpty()) return true;
  x11::ErrorTrap trap;
  XEvent ev{};
  ev.xexpose.type = Expose;
  ev.xexpose.display = dpy;
  ev.xexpose.window = hwnd;
  ev.xexpose.x = rect ? rect->left : 0;
  ev.xexpose.y = rect ? rect->top : 0;
  ev.xexpose.width = rect ? rect->Width() : 0x7FFF;  // the owner keeps what lies in the window
  ev.xexpose.height = rect ? rect->Height() : 0x7FFF;
  XSendEvent(dpy, hwnd, False, ExposureMask, &ev);
  return !trap.Failed();  // a window gone meanwhile
}

}  // namespace

bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return ExposeForeignWindow(hwnd, rect);
  Rect client{0, 0, r->rect.Width(), r->rect.Height()};
  Rect area = rect ? IntersectRect(*rect, client) : client;
  {
    std::lock_guard<std::mutex> hold(detail::TableLock());
    r->invalid = UnionRect(r->invalid, area);
    r->erase = r->erase || erase;
  }
  detail::NotePaint(r->threadId);
  return true;
}

bool ValidateRect(Hwnd hwnd, const Rect* rect) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return false;
  std::lock_guard<std::mutex> hold(detail::TableLock());
  // One rectangle is kept per window; validating part of it keeps the rest
  // whole only where it is a full band.
  if (!rect || (rect->left <= r->invalid.left && rect->right >= r->invalid.right && rect->top <= r->invalid.top &&
                rect->bottom >= r->invalid.bottom)) {
    r->invalid = {};
    r->erase = false;
  }
  return true;
}

bool GetUpdateRect(Hwnd hwnd, Rect& out) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return false;
  std::lock_guard<std::mutex> hold(detail::TableLock());
  out = r->invalid;
  return !out.IsEmpty();
}

bool UpdateWindow(Hwnd hwnd) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return false;
  if (r->threadId != GetCurrentThreadId()) return false;
  Rect pending;
  if (GetUpdateRect(hwnd, pending) && IsWindowVisible(hwnd)) detail::CallWindow(r, WM_PAINT, 0, 0);
  for (const detail::RecordPtr& c : detail::ChildrenOf(hwnd)) UpdateWindow(c->hwnd);
  return true;
}

Painter* BeginPaint(Hwnd hwnd, PaintStruct& ps) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return nullptr;
  bool erase;
  {
    std::lock_guard<std::mutex> hold(detail::TableLock());
    ps.paint = r->invalid;
    erase = r->erase;
    r->invalid = {};
    r->erase = false;
  }
  ps.buffer = std::make_unique<MemorySurface>(r->rect.Width(), r->rect.Height(), true);
  ps.painter = &ps.buffer->GetPainter();
  ps.painter->SetClip(ps.paint);
  ps.erase = false;
  if (erase) ps.erase = detail::CallWindow(r, WM_ERASEBKGND, reinterpret_cast<WParam>(ps.painter), 0) == 0;
  return ps.painter;
}

void EndPaint(Hwnd hwnd, PaintStruct& ps) {
  if (!ps.buffer) return;
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (r && !ps.paint.IsEmpty() && !r->rect.IsEmpty()) {
    x11::XLock lock;
    Display* dpy = x11::Dpy();
    if (dpy) {
      cairo_surface_t* target = cairo_xlib_surface_create(dpy, hwnd, DefaultVisual(dpy, x11::ScreenNumber()),
                                                          r->rect.Width(), r->rect.Height());
      cairo_t* cr = cairo_create(target);
      cairo_set_source_surface(cr, ps.buffer->Surface(), 0, 0);
      cairo_rectangle(cr, ps.paint.left, ps.paint.top, ps.paint.Width(), ps.paint.Height());
      cairo_fill(cr);
      cairo_destroy(cr);
      cairo_surface_flush(target);
      cairo_surface_destroy(target);
      XFlush(dpy);
    }
  }
  ps.painter = nullptr;
  ps.buffer.reset();
}

}  // namespace plat
