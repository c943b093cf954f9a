// What the settings pages do to their lists and fields, without windows:
// row texts, moving and deleting the selected rows, merging chosen items,
// building new Today items and reading the text fields back.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/SettingsRecord.h"

// Candidate and item kinds: a connection, a tariff plan, the active
// connection (Today lists only).
constexpr int kShowConnection = 1;
constexpr int kShowPlan = 2;
constexpr int kShowActive = 3;

// "连接：%s", "资费：%s" or "%s" for the other kinds.
std::u16string ShowItemText(const MainShowItem& item);

// Moves every selected row up by one, the row above taking its place
// (selection travels with the rows). Nothing when the list is empty or the
// first row is selected; false then.
template <class T>
bool MoveSelectedUp(std::vector<T>& items, std::vector<bool>& selected) {
  if (items.empty() || selected.size() != items.size() || selected[0]) return false;
  bool moved = false;
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (!selected[i]) continue;
    std::swap(items[i], items[i - 1]);
    std::vector<bool>::swap(selected[i], selected[i - 1]);
    moved = true;
  }
  return moved;
}

// The mirror image: nothing when the last row is selected.
template <class T>
bool MoveSelectedDown(std::vector<T>& items, std::vector<bool>& selected) {
  if (items.empty() || selected.size() != items.size() || selected.back()) return false;
  bool moved = false;
  for (std::size_t i = items.size() - 1; i-- > 0;) {
    if (!selected[i]) continue;
    std::swap(items[i], items[i + 1]);
    std::vector<bool>::swap(selected[i], selected[i + 1]);
    moved = true;
  }
  return moved;
}

// Removes the selected rows; the selection is cleared. The count removed.
template <class T>
int DeleteSelected(std::vector<T>& items, std::vector<bool>& selected) {
  int removed = 0;
  for (std::size_t i = items.size(); i-- > 0;) {
    if (i < selected.size() && selected[i]) {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
      ++removed;
    }
  }
  selected.assign(items.size(), false);
  return removed;
}

// Removes the items whose connection or plan no longer exists; items of
// other kinds stay. The count removed.
int DropStaleItems(MainShowList& items, const std::function<bool(const MainShowItem&)>& exists);

// Appends each chosen item the list does not hold yet (same kind and the
// same id, letter case counting), in the chooser's order. The count added.
int AppendNewItems(MainShowList& items, const MainShowList& chosen);

// The Today item a chosen candidate becomes, with its two templates.
TodayItem TodayItemFor(const MainShowItem& chosen);

// White space cut from both ends.
std::u16string TrimSpace(std::u16string_view text);
// Line feeds as the edit boxes show them (CR LF), and back.
std::u16string ToCrLf(std::u16string_view text);
std::u16string FromCrLf(std::u16string_view text);

// The work directory an edit's text stands for: trimmed, with a trailing
// backslash. False when it is empty or does not fit the record's field
// (the stored directory then stays as it was).
bool WorkDirFromEdit(std::u16string_view text, std::u16string& dir);
// The longest text the work directory edit takes: the field less the
// terminator and a backslash the store may have to add.
constexpr std::size_t kWorkDirEditLimit = kWorkDirCapacity - 2;

// One alarm of the "提醒" page: while its box is checked the number must be
// a positive whole number that reads back as typed (`refusal` otherwise);
// unchecked, the number is kept as it was. Empty on success, the record's
// switch and threshold then set.
std::u16string CheckAlarmField(bool on, std::u16string_view number, const char16_t* refusal,
                               std::int32_t& alarmOn, std::int32_t& threshold);
