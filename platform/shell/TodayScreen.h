// The desktop window (class "DesktopExplorerWindow") showing the Today
// screen: a date line, then the custom items registered under
// "SOFTWARE\Microsoft\Today\Items", each a child window of its library,
// stacked by the heights the items ask for.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/shell/Today.h"
#include "platform/win/Paint.h"
#include "platform/win/WindowObject.h"

namespace plat::shell {

class TodayScreen : public WindowObject {
 public:
  ~TodayScreen() override;
  bool Create(const Rect& rect);
  // The background colour of a row of the screen (the watermark).
  static Color BackgroundAt(int y, int height);
  std::size_t ItemCount() const { return items_.size(); }

  LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;

 protected:
  bool OnCreate(const CreateStruct&) override;
  void OnDestroy() override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  bool OnEraseBackground(Painter&) override { return true; }
  void OnTimer(std::uintptr_t id) override;

 private:
  void Build();
  void Clear();
  void Layout();
  void Refresh();
  void PaintBackground(Painter& p, const Rect& r, int offsetY);
  int HeaderHeight() const;
  std::vector<std::unique_ptr<TodayListItem>> items_;
  // The gradient drawn once at the window's size: every repaint of an item
  // copies its band rather than drawing it row by row.
  std::unique_ptr<MemorySurface> background_;
};

}  // namespace plat::shell
