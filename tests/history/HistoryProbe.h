// What a program under test left in a history file: the running session's
// slot and the committed sessions, read the way the model reads them.
#pragma once

#include <vector>

#include "history/CHistoryFile.h"

namespace historyprobe {

inline HistoryRecord Slot(const char16_t* path) {
  CHistoryFile f;
  f.SetPath(path);
  HistoryRecord r;
  f.ReadCurrent(r);
  return r;
}

// Up to the first 16 committed sessions.
inline std::vector<HistoryRecord> Committed(const char16_t* path) {
  CHistoryFile f;
  f.SetPath(path);
  HistoryRecord page[16];
  std::vector<HistoryRecord> out;
  if (f.ReadRecords(page, 16, 0, -1) < 0) return out;
  for (const auto& r : page)
    if (r.start != 0) out.push_back(r);
  return out;
}

}  // namespace historyprobe
