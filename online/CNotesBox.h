// The update page's notes box: the program's text box, read-only. Typing,
// Back and Delete change nothing; the caret, selection and copy still work.
#pragma once

#include "ui/controls/CVelCeEdit.h"

class CNotesBox : public CVelCeEdit {
 public:
  // Shows a text with the caret at its start and nothing selected.
  void ShowText(std::u16string_view text);

 protected:
  bool OnChar(char16_t c) override;
  bool OnKeyDown(std::uint32_t vk) override;
};
