// The shell's notification bubbles: one window of class "NotificationHost"
// that takes the clients' requests and is itself the bubble, shown under the
// title bar above every program window while a notification is due.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/win/WindowObject.h"

namespace plat::shell {

class NotificationHost : public WindowObject {
 public:
  // The bubble spans the screen's width just below the title bar.
  bool Create(int screenWidth, int top);
  bool Showing() const { return showing_; }
  const std::u16string& ShownText() const { return shown_.text; }

  LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;

 protected:
  bool OnCreate(const CreateStruct&) override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  bool OnEraseBackground(Painter&) override { return true; }
  void OnTimer(std::uintptr_t id) override;
  void OnLButtonUp(Point, WParam) override;

 private:
  struct Bubble {
    Hwnd sink = 0;
    std::uint32_t id = 0;
    std::uint32_t callback = 0;
    std::uint32_t seconds = 0;
    std::u16string title;
    std::u16string text;
  };
  bool Read(Hwnd sink, std::uint32_t id, Bubble& out);
  void Remove(Hwnd sink, std::uint32_t id);
  void ShowNext();
  void Hide();
  int HeightFor(const Bubble& b);

  std::uint32_t requestMessage_ = 0;
  int screenWidth_ = 0;
  int top_ = 0;
  bool showing_ = false;
  Bubble shown_;
  std::deque<Bubble> waiting_;
};

}  // namespace plat::shell
