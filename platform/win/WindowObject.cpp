/*
 * Binds a C++ WindowObject to a window handle and turns the window's messages into calls of its
 * virtual handlers. Create passes the object to detail::CreateWindowImpl; AttachWindowObject then
 * stores the handle in hwnd_, and the window's record, found by handle, points back at the object.
 * HandleMessage saves the current message so Default can pass it on, either to the record's
 * procedure or to DefWindowProc. DetachWindowObject clears hwnd_ and then calls OnFinalMessage.
 */
#include "platform/win/WindowObject.h"

#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/win/WindowState.h"

namespace plat {

namespace detail {
Hwnd CreateWindowImpl(std::uint32_t exStyle, std::u16string_view className, std::u16string_view title,
                      std::uint32_t style, int x, int y, int width, int height, Hwnd parent, std::uint32_t id,
                      Instance instance, void* createParam, WindowObject* object);
}

void AttachWindowObject(Hwnd hwnd, WindowObject* object) { object->hwnd_ = hwnd; }

void DetachWindowObject(WindowObject* object) {
  object->hwnd_ = 0;
  // hwnd_ is already 0 here, so a destructor run from OnFinalMessage does not call DestroyWindow
  // again.
  object->OnFinalMessage();
}

WindowObject* WindowObjectFromHandle(Hwnd hwnd) {
  detail::RecordPtr r = detail::FindRecord(hwnd);
  // Null for an unknown handle, or for a window whose object has been cut loose in the destructor.
  return r ? r->object : nullptr;
}

WindowObject::~WindowObject() {
  if (hwnd_) {
    // No virtual calls may reach a half-destroyed object: cut it loose first.
    if (detail::RecordPtr r = detail::FindRecord(hwnd_)) r->object = nullptr;
    Hwnd h = hwnd_;
    // Cleared before DestroyWindow, so Destroy() and handle-based checks treat the object as
    // having no window from this point on.
    hwnd_ = 0;
    DestroyWindow(h);
  }
}

bool WindowObject::Create(std::uint32_t exStyle, std::u16string_view className, std::u16string_view title,
                          std::uint32_t style, const Rect& rect, Hwnd parent, std::uint32_t id, Instance instance) {
  // One window per object: a second Create fails while the first window exists.
  if (hwnd_) return false;
  // The rectangle becomes origin and size: {10,20,110,70} gives x 10, y 20, width 100 and height
  // 50.
  return detail::CreateWindowImpl(exStyle, className, title, style, rect.left, rect.top, rect.Width(),
                                  rect.Height(), parent, id, instance, nullptr, this) != 0;
}

bool WindowObject::Destroy() { return hwnd_ && DestroyWindow(hwnd_); }

LResult WindowObject::Default() {
  detail::RecordPtr r = detail::FindRecord(hwnd_);
  // Uses the message saved by HandleMessage, so it is meaningful only while a handler runs; a
  // procedure other than DefWindowProc set in the record is preferred.
  if (r && r->proc && r->proc != DefWindowProc) return r->proc(hwnd_, message_, wParam_, lParam_);
  return DefWindowProc(hwnd_, message_, wParam_, lParam_);
}

LResult WindowObject::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
  // Saved for Default(), restored after, since handlers nest (a send inside
  // a handler comes back here).
  std::uint32_t savedMessage = message_;
  WParam savedW = wParam_;
  LParam savedL = lParam_;
  message_ = message, wParam_ = wParam, lParam_ = lParam;
  LResult result = 0;
  // Both halves are read as signed 16-bit values: lParam 0xFFFF0005 gives x 5 and y -1. Only the
  // mouse cases use pt.
  Point pt{XOfLParam(lParam), YOfLParam(lParam)};
  switch (message) {
    case WM_CREATE:
      // lParam points to the CreateStruct; answering -1 makes the window's creation fail.
      result = OnCreate(*reinterpret_cast<const CreateStruct*>(lParam)) ? 0 : -1;
      break;
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_PAINT: {
      PaintStruct ps;
      // A null painter, as for another process's window, skips both OnPaint and EndPaint.
      if (Painter* p = BeginPaint(hwnd_, ps)) {
        OnPaint(*p, ps.paint);
        EndPaint(hwnd_, ps);
      }
      break;
    }
    case WM_ERASEBKGND:
      // wParam carries the painter; 1 tells the caller the background was erased, otherwise
      // default handling fills the class background.
      result = (wParam && OnEraseBackground(*reinterpret_cast<Painter*>(wParam))) ? 1 : Default();
      break;
    case WM_TIMER:
      OnTimer(wParam);
      break;
    case WM_COMMAND:
      // The low word, high word and lParam reach the handler as id, code and control handle; an
      // unhandled command goes to Default.
      if (!OnCommand(LowWord(wParam), HighWord(wParam), static_cast<Hwnd>(lParam))) result = Default();
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(pt, wParam);
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(pt, wParam);
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(pt, wParam);
      break;
    case WM_KEYDOWN:
      if (!OnKeyDown(static_cast<std::uint32_t>(wParam))) result = Default();
      break;
    case WM_CHAR:
      if (!OnChar(static_cast<char16_t>(wParam))) result = Default();
      break;
    case WM_SIZE:
      // The new client width is in the low word and the height in the high word.
      OnSize(LowWord(static_cast<std::uintptr_t>(lParam)), HighWord(static_cast<std::uintptr_t>(lParam)));
      break;
    case WM_SETFOCUS:
      OnSetFocus(static_cast<Hwnd>(wParam));
      break;
    case WM_KILLFOCUS:
      OnKillFocus(static_cast<Hwnd>(wParam));
      break;
    case WM_CLOSE:
      if (!OnClose()) result = Default();
      break;
    default:
      result = Default();
      break;
  }
  // Restored so that an outer handler's Default still sees its own message after a nested send
  // returns here.
  message_ = savedMessage, wParam_ = savedW, lParam_ = savedL;
  return result;
}

}  // namespace plat
