// What bytrove-report reads from the device root, read-only: the settings
// in "setup.xml", the plans in "profile.xml" (through the plan store, opened
// only on a sound file so that it never rewrites one), and the history files
// of the work directory. Nothing here writes, creates or renames a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tariff/PlanStore.h"

// The settings the report uses, with the store's defaults.
struct ReportSettings {
  std::u16string workDir;  // ends with a backslash
  bool flowRounding = true;
  std::int32_t flowUnit = 1024;
  bool timeRounding = true;
  std::int32_t countDay = 1;
  bool flowAlarm = false;
  std::int32_t flowAlarmValue = 0;    // MB
  bool onlineAlarm = false;
  std::int32_t onlineAlarmValue = 0;  // minutes
};

class ReportDevice {
 public:
  static constexpr char16_t kProgramDir[] = u"\\Program Files\\Bytrove\\";

  // Reads the settings and the plans. False with a one-line reason when the
  // device root holds no Bytrove.
  bool Open(std::string& error);

  const ReportSettings& Settings() const { return settings_; }
  const PlanStore& Plans() const { return plans_; }
  // "profile.xml" exists but cannot be read as plans.
  bool PlansDamaged() const { return plansDamaged_; }

  // Connections that have a history file, sorted by name.
  std::vector<std::u16string> Connections() const;
  // The history file's name of a connection, matched ignoring letter case;
  // false when it has none.
  bool FindConnection(const std::u16string& name, std::u16string& exact) const;
  std::u16string HistoryPath(const std::u16string& connection) const;
  // Settlement day of a connection as the program's reports take it: that
  // of the first plan naming it, 1 when none does.
  int SettlementDayOf(const std::u16string& connection) const;

 private:
  void ReadSettings();
  void ReadPlans();

  ReportSettings settings_;
  PlanStore plans_;
  bool plansDamaged_ = false;
};
