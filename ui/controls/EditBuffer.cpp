/*
 * Keeps an edit box's text, selection and one saved undo text, and carries out the edit-menu
 * commands on them. SaveSelection has to be called as the menu opens, because undo restores that
 * saved selection. Cut, delete and paste store the whole text as the undo text first.
 */
#include "ui/controls/EditBuffer.h"

#include <algorithm>
#include <utility>

void CEditBuffer::SetText(std::u16string text) {
  text_ = std::move(text);
  start_ = end_ = static_cast<int>(text_.size());
}

void CEditBuffer::SetSel(int start, int end) {
  // With five characters, (4, -1) becomes (4, 5), and (7, 2) is clamped to (5, 2) and then ordered
  // to (2, 5).
  int n = static_cast<int>(text_.size());
  // -1 as the end means the end of the text, as the phone's edit box takes it.
  if (end < 0) end = n;
  start = std::clamp(start, 0, n);
  end = std::clamp(end, 0, n);
  if (start > end) std::swap(start, end);
  start_ = start;
  end_ = end;
}

void CEditBuffer::ReplaceSel(const std::u16string& with) {
  text_.replace(start_, end_ - start_, with);
  start_ = end_ = start_ + static_cast<int>(with.size());
}

bool CEditBuffer::IsGreyed(int command, bool clipboardHasText) const {
  switch (command) {
    case kEditUndo:
      return undo_.empty();
    case kEditCut:
    case kEditCopy:
    case kEditDelete:
      return start_ == end_;
    case kEditPaste:
      return !clipboardHasText;
    case kEditSelectAll:
      return text_.empty();
    default:
      // Unknown commands are greyed.
      return true;
  }
}

void CEditBuffer::Cut(bool keepForUndo) {
  if (keepForUndo) undo_ = text_;
  text_.erase(start_, end_ - start_);
  end_ = start_;
}

bool CEditBuffer::Run(int command, std::u16string& clip) {
  switch (command) {
    case kEditUndo:
      // Undoing twice redoes.
      std::swap(text_, undo_);
      // The selection saved when the menu opened comes back, clamped by SetSel to the restored
      // text.
      SetSel(savedStart_, savedEnd_);
      return false;
    case kEditCut:
      clip = text_.substr(start_, end_ - start_);
      Cut(true);
      return true;
    case kEditCopy:
      clip = text_.substr(start_, end_ - start_);
      return true;
    case kEditPaste: {
      undo_ = text_;
      text_.replace(start_, end_ - start_, clip);
      // start_ is kept, so the pasted text ends up selected.
      end_ = start_ + static_cast<int>(clip.size());
      return false;
    }
    case kEditDelete:
      Cut(true);
      return false;
    case kEditSelectAll:
      start_ = 0;
      end_ = static_cast<int>(text_.size());
      return false;
    default:
      return false;
  }
}
