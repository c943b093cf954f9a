// Looks at the plans and the settings' alarms against the model and hands
// out each warning the first time it is due. Bytrove shows them in a
// notification bubble, the headless monitor prints them; either way the
// check only reads the model and never waits on the user.
#pragma once

#include <cstdint>
#include <vector>

#include "tariff/AlarmRules.h"
#include "tariff/CAlarmLog.h"

class CDataCenter;

class CAlarmWatch {
 public:
  explicit CAlarmWatch(CDataCenter& model);

  // The warnings not given before, at most one per plan allowance or
  // subject (the worst news when several are new at once).
  std::vector<AlarmWarning> Check(std::int64_t now);
  const CAlarmLog& Log() const { return log_; }

 private:
  void PlansDue(std::int64_t now, std::vector<AlarmWarning>& due);
  void SettingsDue(std::int64_t now, std::vector<AlarmWarning>& due);

  CDataCenter& model_;
  CAlarmLog log_;
};
