// A text box with a tap-and-hold edit menu (undo, cut, copy, paste,
// delete, select all). It keeps its text and selection itself and answers
// the edit box's text and selection messages. The text wraps to the box;
// when it is taller than the box a scroll bar shows (tap beside the thumb,
// drag it, or drag the text), and the caret is kept in view: Up/Down move
// it by lines (leaving the box at its first and last line), Page Up/Down by
// a page, Home/End to its line's ends, Control+A selects all.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/controls/ScrollBar.h"
#include "platform/win/WindowObject.h"
#include "ui/controls/EditBuffer.h"
#include "ui/controls/TextLines.h"

// Edit box messages (the phone's values).
constexpr std::uint32_t kEmGetSel = 0x00B0;
constexpr std::uint32_t kEmSetSel = 0x00B1;
constexpr std::uint32_t kEmScrollCaret = 0x00B7;
constexpr std::uint32_t kEmReplaceSel = 0x00C2;

class CVelCeEdit : public plat::WindowObject {
 public:
  bool CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style,
                     std::u16string_view text = {});
  const CEditBuffer& Buffer() const { return buffer_; }
  // Opens the edit menu as a tap-and-hold at a client point would; returns
  // the command chosen (0 when dismissed). Tests drive it too.
  int ShowEditMenu(plat::Point client);
  // Runs one menu command, clipboard included.
  void RunCommand(int command);
  // The first line shown, the lines the text takes, and those that fit.
  int TopLine() const { return top_; }
  int LineCount();
  int VisibleLines();
  bool HasScrollBar();
  // The bar's track in client coordinates (empty without it).
  plat::Rect ScrollBarRect();
  // Scrolls by lines within the text; the caret stays where it is.
  void ScrollLines(int lines);

  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnCreate(const plat::CreateStruct& cs) override;
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;
  void OnLButtonDown(plat::Point pt, plat::WParam keys) override;
  void OnMouseMove(plat::Point pt, plat::WParam keys) override;
  void OnLButtonUp(plat::Point pt, plat::WParam keys) override;
  void OnSize(int cx, int cy) override;
  bool OnChar(char16_t c) override;
  bool OnKeyDown(std::uint32_t vk) override;
  void OnSetFocus(plat::Hwnd) override;
  void OnKillFocus(plat::Hwnd) override;

 private:
  void Changed();
  // The wrapped lines for the current text and width, made when stale.
  const std::vector<TextLine>& Lines();
  plat::Rect TextRect();  // inside the frame, beside the bar
  int LineHeight();
  int Caret() const { return buffer_.SelEnd(); }
  void MoveCaret(int offset);
  void ScrollCaretIntoView();
  int OffsetAt(plat::Point pt);
  int OffsetInLine(int line, int x);  // nearest the x (text coordinates)
  plat::ScrollModel BarModel();
  CEditBuffer buffer_;
  bool syncing_ = false;
  bool control_ = false;
  std::vector<TextLine> lines_;
  std::u16string linesText_;
  int linesWidth_ = -1;
  int top_ = 0;
  plat::ScrollDrag drag_;
  bool fingerDown_ = false;
  int touchY_ = 0;
};
