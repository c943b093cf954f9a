// The first page of the About sheet: logo, version, the maker's notice and
// web address (a link to the browser).
#pragma once

#include "platform/controls/PropertyPage.h"
#include "ui/about/CAboutLogo.h"
#include "ui/controls/CVelSplitBar.h"

class CAboutMain : public plat::PropertyPage {
 public:
  enum ControlId : int {
    kIdLogo = 8215,
    kIdSplit = 8281,
    kIdVersion = 8262,
    kIdProduct = 8289,
    kIdNotice = 8290,
    kIdWebSite = 8288,
  };
  CAboutMain();
  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;
  void OnSize(int cx, int cy) override;

 private:
  void Relayout();
  CAboutLogo logo_;
  CVelSplitBar split_;
};
