// The settings sheet "系统设置 Bytrove": five pages editing one settings
// record in place. Pages 1, 3, 4 and 5 store their controls when the sheet is
// confirmed; the two list pages change the record's lists at once (so the
// caller hands in a copy and drops it on cancel). The sheet passes message
// 0x0800 from its pages on to the window that owns it.
#pragma once

#include "platform/controls/PropertySheet.h"
#include "ui/setup/CSetupAlarm.h"
#include "ui/setup/CSetupMainShow.h"
#include "ui/setup/CSetupNotification.h"
#include "ui/setup/CSetupSystemEx.h"
#include "ui/setup/CSetupToday.h"

class CDataCenter;

class CSetupSheet : public plat::PropertySheet {
 public:
  CSetupSheet(CDataCenter* model, SettingsRecord* record, FolderChooser chooser = {});
  ~CSetupSheet() override;

  CSetupSystemEx& SystemPage() { return system_; }
  CSetupMainShow& MainShowPage() { return mainShow_; }
  CSetupToday& TodayPage() { return today_; }
  CSetupNotification& NotificationPage() { return notification_; }
  CSetupAlarm& AlarmPage() { return alarm_; }

  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 private:
  CSetupSystemEx system_;
  CSetupMainShow mainShow_;
  CSetupToday today_;
  CSetupNotification notification_;
  CSetupAlarm alarm_;
};

// Runs the sheet modally over owner on `record` (its list pointers set, as
// CSetupCopy gives them); true when it ended with OK, and the record then
// holds the new settings for the caller to store and apply.
bool RunSettingsSheet(plat::Hwnd owner, CDataCenter& model, SettingsRecord& record, FolderChooser chooser = {});
