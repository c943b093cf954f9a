// The second page of the About sheet: how to reach the maker. The forum and
// home page open in the browser, the e-mail address in the mail program.
#pragma once

#include "platform/controls/PropertyPage.h"

class CAboutContect : public plat::PropertyPage {
 public:
  enum ControlId : int {
    kIdIntro = 8276,
    kIdForumLabel = 8277,
    kIdForum = 8273,
    kIdMailLabel = 8278,
    kIdMail = 8274,
    kIdChannels = 8279,
    kIdHome = 8275,
    kIdBusiness = 8280,
  };
  CAboutContect();
  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;
  void OnSize(int cx, int cy) override;

 private:
  void Relayout();
  bool ready_ = false;
};
