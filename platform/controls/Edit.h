// Single-line edit: text with a caret and a selection. Printable keys insert
// (ES_NUMBER takes digits only), Back and Delete erase, Left/Right/Home/End
// move, Shift with them selects, Control+A selects all. The tap that gives
// the focus selects the whole text; a later tap places the caret. Every
// change by the user or by SetText sends EN_CHANGE; focus changes send EN_SETFOCUS /
// EN_KILLFOCUS. ES_READONLY shows the text, lets the caret and selection
// move and refuses edits. The window text is the edit's text at all times.
#pragma once

#include <cstddef>

#include "platform/controls/Control.h"
#include "platform/controls/EditState.h"

namespace plat {

class Edit : public Control {
 public:
  // The selection as start and end offsets.
  void GetSel(int& start, int& end) const;
  void SetSel(int start, int end);
  // Replaces the selection as typing would (notifies).
  void ReplaceSel(std::u16string_view text);
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const;
  void SetLimitText(std::size_t limit);
  const EditState& State() const { return state_; }

  LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;

 protected:
  std::u16string_view ClassName() const override { return u"EDIT"; }
  bool WantsFocus() const override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonDown(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;
  bool OnChar(char16_t c) override;
  void OnSetFocus(Hwnd previous) override;
  void OnKillFocus(Hwnd next) override;

 private:
  void Changed();  // window text, repaint, EN_CHANGE
  int OffsetAt(int x);
  EditState state_;
  bool shift_ = false;
  bool control_ = false;
  bool tapTookFocus_ = false;  // the press being handled gave the focus
  int scroll_ = 0;  // pixels of text left of the view
};

}  // namespace plat
