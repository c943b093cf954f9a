// Settings page "系统设置": the history directory, the tray icon, start
// with the system, the bookmarks and the rounding of traffic and online
// time.
#pragma once

#include <functional>
#include <string>

#include "platform/controls/Button.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/StaticText.h"
#include "ui/setup/CSetupPage.h"

// Asks the user for a folder (the "选择文件位置" chooser); false when
// cancelled.
using FolderChooser = std::function<bool(plat::Hwnd owner, std::u16string& folder)>;

class CSetupSystemEx : public CSetupPage {
 public:
  // Without a chooser the "浏览..." button is disabled.
  CSetupSystemEx(SettingsRecord* record, FolderChooser chooser = {});

  void Browse();

 protected:
  void CreateControls() override;
  void LoadControls() override;
  void OnApply() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;

 private:
  // "自动更新书签" follows "显示书签": cleared and disabled without it.
  void ApplyBookmarkRule();
  plat::CheckBox* Check(int id);

  FolderChooser chooser_;
  plat::StaticText dirLabel_;
  plat::Button browse_;
  plat::Edit dir_;
  plat::CheckBox checks_[6];
};
