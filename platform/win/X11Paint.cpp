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

bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  if (!r) return false;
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
