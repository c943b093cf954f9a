/*
 * Turns a raw read of the Today block into the connection state and its lines, then lays a fresh
 * read over the item's held lines and reports whether anything changed.
 */
#include "today/plugin/PeekBlock.h"

#include "today/TodayBlock.h"

PeekBlockContent ParsePeekBlock(const char16_t* block, std::size_t units) {
  PeekBlockContent out;
  if (!block || units == 0) return out;
  out.connected = TodayStateConnected(block[kTodayStateUnit]);
  std::size_t at = kTodayFirstLineUnit;
  while (at < units && block[at] != 0) {
    std::size_t end = at;
    while (end < units && block[end] != 0) ++end;
    std::size_t length = end - at;
    if (length > kTodayMaxLineUnits) length = kTodayMaxLineUnits;
    // A line over 259 units is cut, but the scan still resumes after that line's own terminator.
    out.lines.emplace_back(block + at, length);
    at = end + 1;
  }
  return out;
}

PeekHeldChange UpdateHeldLines(std::vector<std::u16string>& held, std::vector<std::u16string>&& fresh) {
  if (fresh.empty()) {
    held.clear();
    // Reported as Cleared even when nothing was held before.
    return PeekHeldChange::Cleared;
  }
  if (fresh == held) return PeekHeldChange::None;
  held = std::move(fresh);
  return PeekHeldChange::Replaced;
}
