// What the user has been warned of, kept in "alarms.xml" in the program
// directory so that a restart within a period does not warn again. The file
// is the program's own addition: older readers never open it. Bytrove and
// the headless monitor may share it; each re-reads it before it adds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tariff/AlarmRules.h"

class CAlarmLog {
 public:
  // programDir ends with a backslash.
  explicit CAlarmLog(std::u16string programDir);

  const std::u16string& Path() const { return path_; }
  // Of `due`, those not warned of yet, now remembered in the file; `now`
  // ages out entries older than two months. A file that cannot be written
  // still remembers the warnings for this run.
  std::vector<AlarmWarning> TakeFresh(const std::vector<AlarmWarning>& due, std::int64_t now);

 private:
  struct Entry {
    AlarmKind kind;
    std::u16string subject;
    std::int64_t since;
    bool operator==(const Entry&) const = default;
  };
  bool Known(const Entry& e) const;
  void Load();
  bool Save(std::int64_t now) const;

  std::u16string path_;
  std::vector<Entry> entries_;
  bool loaded_ = false;
  bool stuck_ = false;  // the file is damaged and could not be kept aside
};
