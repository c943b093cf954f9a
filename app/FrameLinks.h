// The frame's hold on the Today link. A build without the Today item's
// part has a holder that does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/Types.h"

class CDataCenter;
class CTodayLink;

class CFrameTodayLink {
 public:
  // Puts the plug-in in place for the Today screen.
  CFrameTodayLink(const std::u16string& programDir, CDataCenter* model);
  ~CFrameTodayLink();
  void Show();
  void Hide();
  void Publish(plat::Hwnd target);
  // Hides the item and closes the link's handles.
  void Shutdown();

 private:
  std::unique_ptr<CTodayLink> link_;
};
