// The committed sessions a report lists, read from the history files under
// the model's lock: one connection's, or those of all a plan's connections
// merged into ascending start order (on equal starts the plan's earlier
// connection slot first), each with the slot it came from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "history/HistoryRecord.h"

class CDataCenter;

class CReportSource {
 public:
  // Records are read from the files in pages of this many.
  static constexpr std::int64_t kPageRecords = 100;

  struct Entry {
    HistoryRecord record;
    int slot = 0;  // the plan's connection slot; 0 for a connection subject
  };

  explicit CReportSource(CDataCenter* model) : model_(model) {}

  // The sessions of a connection (kind 1) or a plan (kind 2) whose start lies
  // in [start, end]. slotNames receives the plan's connection names by slot
  // (empty names for unused slots), or the connection's name alone. Nothing
  // without a model, a subject or history.
  std::vector<Entry> Read(int kind, const std::u16string& name, std::int64_t start, std::int64_t end,
                          std::vector<std::u16string>& slotNames);

  // The settlement day of a subject: the plan's own (1 when it names none
  // in 1..31), the day of the first plan counting the connection, else 1.
  int SettlementDay(int kind, const std::u16string& name);

  // The history file of a connection: the work directory (a separator
  // added when it lacks one), the connection's file name (HistoryFileName).
  static std::u16string HistoryPath(const std::u16string& workDir, const std::u16string& connection);

 private:
  // One file's sessions in [start, end], appended with the slot.
  static void ReadFile(const std::u16string& path, int slot, std::int64_t start, std::int64_t end,
                       std::vector<Entry>& out);

  CDataCenter* model_;
};
