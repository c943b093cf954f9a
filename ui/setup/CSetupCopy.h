// The settings as the settings sheet edits them: a copy of the model's
// record whose two lists (main-window items and Today items) live here, so
// that a cancelled sheet leaves the model as it was.
#pragma once

#include "config/SettingsRecord.h"

class CDataCenter;

class CSetupCopy {
 public:
  explicit CSetupCopy(CDataCenter& model);
  CSetupCopy(const CSetupCopy&) = delete;
  CSetupCopy& operator=(const CSetupCopy&) = delete;

  MainShowList mainShow;
  TodayList today;
  SettingsRecord record;  // its list pointers point at the two lists above
};
