// The tariff plans in memory, in file order, mirrored into "profile.xml" in
// the program directory. Every change re-reads the file, edits it and saves
// it before the list changes, so a failed read or save leaves both as they
// were. No lock of its own: the model that owns the store guards it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tariff/TariffPlan.h"

class PlanStore {
 public:
  // Sets the file path (program directory, ending in a separator, followed
  // by "profile.xml") and loads.
  void Open(std::u16string_view programDirectory);
  // Reads the file; a missing or unreadable one is replaced by an empty one.
  void Load();

  int Count() const { return static_cast<int>(plans_.size()); }
  // Copies; the empty plan for an index out of range or an unknown name.
  TariffPlan GetByIndex(int index) const;
  TariffPlan GetByName(std::u16string_view name) const;  // first exact match
  // Index of the last plan whose name matches ignoring case, or -1.
  int FindLastNoCase(std::u16string_view name) const;

  // 1 on success, 0 on failure.
  int Add(const TariffPlan& plan);  // the plan's id is ignored
  int Update(int index, const TariffPlan& plan);
  int Delete(int index);

  std::uint32_t DefaultId() const { return defaultId_; }
  // CountDay of the first plan naming the connection (ignoring case); 1
  // when none does.
  int SettlementDayOf(std::u16string_view connection) const;

  const std::u16string& Path() const { return path_; }

 private:
  bool NameTaken(std::u16string_view name) const;

  std::vector<TariffPlan> plans_;
  std::uint32_t defaultId_ = 0;
  std::u16string path_;
};

// The text of a fixed plan field, up to its terminator or 255 characters.
std::u16string_view PlanText(const char16_t (&field)[kPlanTextCapacity]);
// Copies text into a fixed plan field, cut to 255 characters.
void SetPlanText(char16_t (&field)[kPlanTextCapacity], std::u16string_view text);
