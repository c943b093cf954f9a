// The welcome page: shown when the settings name no connection or plan
// that can have a page. A picture, a line of text and the program's web
// address as a link that opens in the browser.
#pragma once

#include "app/CMainWindowBase.h"
#include "app/CMainWindowPicture.h"

namespace plat {
class Image;
}

class CMainWindowWelcome : public CMainWindowBase {
 public:
  CMainWindowWelcome();
  ~CMainWindowWelcome() override;

  static constexpr char16_t kAddress[] = u"http://www.bytrove.example.com/";

 protected:
  void CreateControls() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;

 private:
  void OpenLink();
  CMainWindowPicture picture_;
  plat::Image* bitmap_ = nullptr;  // owned
};
