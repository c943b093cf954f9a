// Settings page "提醒": the daily data alarm (MB moved today over every
// connection) and the session-time alarm (minutes online in one session),
// each a check box and a number. A checked alarm needs a positive number
// before the page lets the user leave.
#pragma once

#include "platform/controls/CheckBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/StaticText.h"
#include "ui/controls/CVelCETitleBar.h"
#include "ui/setup/CSetupPage.h"

class CSetupAlarm : public CSetupPage {
 public:
  explicit CSetupAlarm(SettingsRecord* record);

 protected:
  void CreateControls() override;
  void LoadControls() override;
  bool OnKillActive() override;
  void OnApply() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;

 private:
  // The first refusal of the fields, empty when both read well; `out`
  // then holds them.
  std::u16string Read(SettingsRecord& out);
  void ApplyEnableRule();

  CVelCETitleBar title_;
  plat::CheckBox dayOn_;
  plat::StaticText dayLabel_;
  plat::Edit dayValue_;
  plat::StaticText dayUnit_;
  plat::CheckBox sessionOn_;
  plat::StaticText sessionLabel_;
  plat::Edit sessionValue_;
  plat::StaticText sessionUnit_;
};
