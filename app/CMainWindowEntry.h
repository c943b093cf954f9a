// The page of one connection: its status picture, the figures of the open
// session, its address, the dial / hang-up button, and today's and this
// month's totals.
#pragma once

#include "app/CMainWindowBase.h"
#include "app/CMainWindowPicture.h"
#include "app/CMainWindowStatus.h"
#include "ui/controls/CVelCETitleBar.h"
#include "ui/controls/CVelSplitBar.h"

class CMainWindowEntry : public CMainWindowBase {
 public:
  CMainWindowEntry();
  ~CMainWindowEntry() override;

  // Connections only.
  bool SetItem(const MainShowItem& item) override;
  void Reload() override;
  void Refresh() override;

 protected:
  void CreateControls() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;

 private:
  void DialOrHangUp();
  bool IsActive();

  CVelCETitleBar title_;
  CVelSplitBar separator_;
  CMainWindowPicture picture_;
  CMainWindowStatus status_;
};
