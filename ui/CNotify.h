// The program's icon in the shell's title bar ("HHTaskBar"): a small child
// window of that bar, in another process, at a horizontal position the user
// chooses in percent. A tap posts the show-main-window command to the target.
// The object lives as long as the main window; the icon window can be
// closed and created again.
#pragma once

#include <cstdint>

#include "platform/win/Types.h"
#include "platform/win/WindowObject.h"

class CNotify : public plat::WindowObject {
 public:
  static constexpr char16_t kTitle[] = u"Bytrove Notify";
  static constexpr std::uint32_t kSmallIcon = 8199;  // 16 x 16, for a low title bar
  static constexpr std::uint32_t kLargeIcon = 8198;  // 32 x 32
  static constexpr int kShowCommand = 8246;
  static constexpr std::uintptr_t kRefreshTimer = 1;
  static constexpr std::uint32_t kRefreshPeriod = 5000;  // ms
  // The repaint shares a wake with other work (the Today exchange every
  // two seconds) rather than waking the program for itself.
  static constexpr std::uint32_t kRefreshTolerance = 2000;  // ms

  CNotify() = default;
  ~CNotify() override;

  // Creates the icon window in the title bar. Nonzero on success; 0 when a
  // handle is 0, there is no title bar, or the window cannot be created.
  int Create(plat::Instance module, plat::Hwnd target, int position);
  // Stores the position (percent of the title bar's free width) and moves
  // the window there; only the storing happens while there is no window.
  // A position outside 0..100 keeps the icon inside the bar at its end.
  void SetPosition(int position);
  // Closes the icon window, if there is one.
  void Close();

  int Position() const { return position_; }

 protected:
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;
  bool OnEraseBackground(plat::Painter&) override { return true; }
  void OnTimer(std::uintptr_t id) override;
  void OnLButtonUp(plat::Point, plat::WParam) override;
  bool OnClose() override;

 private:
  plat::Instance module_ = nullptr;
  plat::Hwnd target_ = 0;
  int position_ = 0;
};
