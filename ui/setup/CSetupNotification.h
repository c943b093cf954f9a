// Settings page "标题栏": whether the title-bar icon is shown, and where.
// Moving the slider moves the icon at once (through the sheet to the main
// window), before the settings are confirmed.
#pragma once

#include "platform/controls/CheckBox.h"
#include "platform/controls/StaticText.h"
#include "platform/controls/TrackBar.h"
#include "ui/setup/CSetupPage.h"
#include "ui/controls/CVelCETitleBar.h"

// The sheet's message to the main window: wParam kind 8 places the
// title-bar icon at lParam (1..100).
constexpr std::uint32_t kMsgSetupRequest = 0x0800;
constexpr int kRequestPlaceTitleIcon = 8;

class CSetupNotification : public CSetupPage {
 public:
  explicit CSetupNotification(SettingsRecord* record);
  plat::TrackBar& Slider() { return slider_; }

 protected:
  void CreateControls() override;
  void LoadControls() override;
  void OnApply() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;
  void OnHScroll(int code, int pos, plat::Hwnd control) override;

 private:
  void ApplyEnableRule();
  CVelCETitleBar title_;
  plat::CheckBox visible_;
  plat::StaticText label_;
  plat::TrackBar slider_;
};
