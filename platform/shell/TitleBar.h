// The shell's title bar (class "HHTaskBar"): the caption of the active
// window at the left ("今日" over the Today screen), a clock at the right and
// the notification icons left of it, each icon a child window of class
// "TrayIcon" titled with its tip, so X tools can find and tap it. The part
// left of the icons is free for a program's icon; the bar says where it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Paint.h"
#include "platform/win/WindowObject.h"

namespace plat::shell {

class TrayIconWindow;

class TitleBar : public WindowObject {
 public:
  TitleBar();
  ~TitleBar() override;
  bool Create(int width, int height);
  std::size_t IconCount() const { return icons_.size(); }
  const std::u16string& Caption() const { return caption_; }
  // Looks at the active window again (the clock's timer does it each second).
  void UpdateCaption();

  LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;

 protected:
  bool OnCreate(const CreateStruct&) override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  bool OnEraseBackground(Painter&) override { return true; }
  void OnTimer(std::uintptr_t id) override;
  void OnSize(int cx, int cy) override;
  void OnDestroy() override;

 private:
  struct Icon {
    Hwnd owner = 0;
    std::uint32_t id = 0;
    std::uint32_t callback = 0;
    std::unique_ptr<Image> image;
    std::u16string tip;
    std::unique_ptr<TrayIconWindow> window;
  };
  void HandleRequest(std::uint32_t action, std::uint32_t id, Hwnd owner);
  // The clock's timer, due just after the minute turns.
  void ArmClock();
  void DropIconsOf(Hwnd owner);
  void ReadIcon(Icon& icon);
  void Layout();
  int ClockWidth();
  std::vector<Icon> icons_;
  std::uint32_t requestMessage_ = 0;
  std::u16string shownClock_;
  std::u16string caption_ = u"今日";
  int freeRight_ = 0;
};

}  // namespace plat::shell
