/*
 * Keeps the text with two offsets, anchor and caret, both held within the text. Every move goes
 * through MoveTo or the clamps in SetSel, and every edit leaves the anchor equal to the caret.
 * Insert trims its input to the limit before it erases the selection.
 */
#include "platform/controls/EditState.h"

#include <algorithm>

namespace plat {

void EditState::SetText(std::u16string_view text) {
  text_ = std::u16string(text);
  caret_ = anchor_ = text_.size();
}

void EditState::SetSel(int start, int end) {
  std::size_t n = text_.size();
  if (start < 0) {
    // Selects nothing: the caret stays where it is and the anchor joins it.
    anchor_ = caret_ = std::min(caret_, n);
    return;
  }
  std::size_t s = std::min<std::size_t>(static_cast<std::size_t>(start), n);
  std::size_t e = end < 0 ? n : std::min<std::size_t>(static_cast<std::size_t>(end), n);
  anchor_ = s;
  caret_ = e;
}

void EditState::MoveTo(std::size_t pos, bool extend) {
  caret_ = std::min(pos, text_.size());
  if (!extend) anchor_ = caret_;
}

void EditState::MoveLeft(bool extend) {
  // Without Shift, Left on a selection collapses it to its start instead of moving a further
  // character; Right below collapses it to its end.
  if (!extend && HasSelection()) return MoveTo(SelStart(), false);
  MoveTo(caret_ > 0 ? caret_ - 1 : 0, extend);
}

void EditState::MoveRight(bool extend) {
  if (!extend && HasSelection()) return MoveTo(SelEnd(), false);
  MoveTo(caret_ + 1, extend);
}

void EditState::MoveHome(bool extend) { MoveTo(0, extend); }
void EditState::MoveEnd(bool extend) { MoveTo(text_.size(), extend); }

bool EditState::EraseSelection() {
  if (!HasSelection()) return false;
  std::size_t s = SelStart();
  text_.erase(s, SelEnd() - s);
  caret_ = anchor_ = s;
  return true;
}

bool EditState::Insert(std::u16string_view s) {
  std::size_t kept = text_.size() - (SelEnd() - SelStart());
  // kept counts what survives erasing the selection. Example: limit 5 and text "abcd" with "bc"
  // selected give kept 2, so "wxyz" is cut to "wxy". If kept already exceeds the limit, nothing is
  // inserted.
  if (limit_ && kept + s.size() > limit_) s = s.substr(0, limit_ > kept ? limit_ - kept : 0);
  bool erased = EraseSelection();
  // With nothing left to insert, the result still reports whether a selection was erased.
  if (s.empty()) return erased;
  text_.insert(caret_, s);
  caret_ += s.size();
  anchor_ = caret_;
  return true;
}

bool EditState::Backspace() {
  if (EraseSelection()) return true;
  if (caret_ == 0) return false;
  text_.erase(--caret_, 1);
  anchor_ = caret_;
  return true;
}

bool EditState::Delete() {
  if (EraseSelection()) return true;
  if (caret_ >= text_.size()) return false;
  text_.erase(caret_, 1);
  return true;
}

}  // namespace plat
