// A C++ window: a window of the layer whose messages reach virtual handlers
// of an object (frames, pages, controls, the shell's own windows). It is the
// same window as one with a plain procedure; only the dispatch differs.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/Types.h"

namespace plat {

class Painter;

// What WM_CREATE's lParam points to.
struct CreateStruct {
  void* createParams = nullptr;
  Instance instance = nullptr;
  Hwnd parent = 0;
  int cy = 0, cx = 0, y = 0, x = 0;
  std::uint32_t style = 0;
  std::u16string_view name;
  std::u16string_view className;
  std::uint32_t exStyle = 0;
};

// The class of windows created without a class name of their own.
inline constexpr std::u16string_view kDefaultWindowClass = u"BytroveWindow";

class WindowObject {
 public:
  WindowObject() = default;
  virtual ~WindowObject();  // destroys the window if it still exists
  WindowObject(const WindowObject&) = delete;
  WindowObject& operator=(const WindowObject&) = delete;

  // className may be empty for the default class. False on failure.
  bool Create(std::uint32_t exStyle, std::u16string_view className, std::u16string_view title,
              std::uint32_t style, const Rect& rect, Hwnd parent, std::uint32_t id,
              Instance instance = nullptr);
  bool Destroy();
  Hwnd GetHwnd() const { return hwnd_; }

  // The single entry: turns a message into a typed handler call. Override
  // to handle messages that have no typed handler; call the base for the rest.
  virtual LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam);

 protected:
  // Typed handlers; the defaults do what DefWindowProc does.
  virtual bool OnCreate(const CreateStruct&) { return true; }  // false: creation fails
  virtual void OnDestroy() {}
  virtual void OnPaint(Painter&, const Rect& /*invalid*/) {}
  virtual bool OnEraseBackground(Painter&) { return false; }  // false: default fill
  virtual void OnTimer(std::uintptr_t) {}
  virtual bool OnCommand(int /*id*/, int /*code*/, Hwnd /*control*/) { return false; }
  virtual void OnLButtonDown(Point, WParam) {}
  virtual void OnLButtonUp(Point, WParam) {}
  virtual void OnMouseMove(Point, WParam) {}
  virtual bool OnKeyDown(std::uint32_t /*vk*/) { return false; }
  virtual bool OnChar(char16_t) { return false; }
  virtual void OnSize(int /*cx*/, int /*cy*/) {}
  virtual void OnSetFocus(Hwnd /*previous*/) {}
  virtual void OnKillFocus(Hwnd /*next*/) {}
  virtual bool OnClose() { return false; }  // false: destroy the window
  // After WM_DESTROY; the handle is already 0. An object may delete itself here.
  virtual void OnFinalMessage() {}

  // Default handling of the message being handled.
  LResult Default();

 private:
  friend void AttachWindowObject(Hwnd, WindowObject*);
  friend void DetachWindowObject(WindowObject*);
  Hwnd hwnd_ = 0;
  std::uint32_t message_ = 0;
  WParam wParam_ = 0;
  LParam lParam_ = 0;
};

}  // namespace plat
