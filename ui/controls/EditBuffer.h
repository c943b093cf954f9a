// The text of an edit box with its selection and one level of undo: the
// commands of the tap-and-hold edit menu, without the window.
#pragma once

#include <cstdint>
#include <string>

// Menu command ids.
constexpr int kEditUndo = 1;
constexpr int kEditCut = 2;
constexpr int kEditCopy = 3;
constexpr int kEditPaste = 4;
constexpr int kEditDelete = 5;
constexpr int kEditSelectAll = 6;

class CEditBuffer {
 public:
  const std::u16string& Text() const { return text_; }
  const std::u16string& UndoText() const { return undo_; }
  int SelStart() const { return start_; }
  int SelEnd() const { return end_; }

  // Replaces the text without touching the undo text; the caret goes to the end.
  void SetText(std::u16string text);
  // Ordered and kept inside the text whatever the caller passes.
  void SetSel(int start, int end);
  // Typing: the selection is replaced, the caret follows the insert.
  void ReplaceSel(const std::u16string& with);

  // The menu opens: remember the selection for a later undo.
  void SaveSelection() { savedStart_ = start_, savedEnd_ = end_; }
  // Whether a menu item is greyed now.
  bool IsGreyed(int command, bool clipboardHasText) const;

  // Runs a menu command. Cut and copy give the text for the clipboard in
  // `clip` and return true then; paste takes it from `clip`.
  bool Run(int command, std::u16string& clip);

 private:
  void Cut(bool keepForUndo);
  std::u16string text_;
  std::u16string undo_;
  int start_ = 0, end_ = 0;
  int savedStart_ = 0, savedEnd_ = 0;
};
