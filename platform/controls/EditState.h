// The text, caret and selection of a single-line edit, without a window:
// what each key does to them. The selection runs between the anchor and the
// caret; moving with extend keeps the anchor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

class EditState {
 public:
  const std::u16string& Text() const { return text_; }
  void SetText(std::u16string_view text);  // caret at the end, nothing selected
  std::size_t Caret() const { return caret_; }
  std::size_t SelStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  std::size_t SelEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  bool HasSelection() const { return caret_ != anchor_; }
  // Clamped to the text; end -1 is the end of the text; start -1 selects nothing.
  void SetSel(int start, int end);

  void MoveLeft(bool extend);
  void MoveRight(bool extend);
  void MoveHome(bool extend);
  void MoveEnd(bool extend);
  void MoveTo(std::size_t pos, bool extend);

  // Edits; each returns whether the text changed. Insert replaces the
  // selection and keeps the text within the limit (0: none).
  bool Insert(std::u16string_view s);
  bool Backspace();
  bool Delete();
  void SetLimit(std::size_t limit) { limit_ = limit; }

 private:
  bool EraseSelection();
  std::u16string text_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  std::size_t limit_ = 0;
};

}  // namespace plat
