/*
 * A text box that keeps its own text and selection in buffer_ and copies the text into the window
 * text after each edit, while text set from outside is read back into the buffer. Lines() wraps
 * the text to the box and caches the result by text and client width; the scroll bar, text
 * rectangle, visible line count and scroll model are all worked out from those lines and the
 * client rectangle each time they are asked for, and top_ is the first line shown. Taps place the
 * caret, open the edit menu on a hold, scroll from the bar, or drag the text while held. Keys move
 * the caret through MoveCaret, which keeps it in view. Painting draws the shown lines, the
 * selection and the caret, which appear only with focus, and then the bar.
 */
#include "ui/controls/CVelCeEdit.h"

#include <algorithm>
#include <string>

#include "platform/win/Clipboard.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "ui/controls/ListRows.h"

namespace {

// Measures with the system font on a scratch surface.
class CMeasure {
 public:
  // The 1×1 surface exists only to hold a painter with the system font selected, and each CMeasure
  // makes a new one.
  CMeasure() : surface_(1, 1) { surface_.GetPainter().SelectFont(plat::GetSystemFont()); }
  int Width(std::u16string_view s) { return s.empty() ? 0 : surface_.GetPainter().GetTextExtent(s).cx; }
  // The height of this sample stands for the height of every line.
  int Height() { return surface_.GetPainter().GetTextExtent(u"Ag").cy; }

 private:
  plat::MemorySurface surface_;
};

// The text's distance from the frame, sideways and up and down.
int PadX() { return plat::ScaleForDpi(3); }
int PadY() { return plat::ScaleForDpi(2); }

}  // namespace

// WS_CHILD and WS_TABSTOP are always added to the style the caller passes.
bool CVelCeEdit::CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style,
                               std::u16string_view text) {
  return Create(0, {}, text, style | plat::WS_CHILD | plat::WS_TABSTOP, rect, parent,
                static_cast<std::uint32_t>(id));
}

bool CVelCeEdit::OnCreate(const plat::CreateStruct& cs) {
  // The text given at creation does not come through WM_SETTEXT.
  buffer_.SetText(std::u16string(cs.name));
  return true;
}

plat::LResult CVelCeEdit::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  switch (message) {
    case plat::WM_SETTEXT: {
      // The base handler stores the new text first, so GetWindowText below reads it.
      plat::LResult r = plat::WindowObject::HandleMessage(message, wParam, lParam);
      // syncing_ is set while Changed pushes the buffer's own text into the window; without this
      // guard that change would come back here, reload the buffer and reset the scroll to the top.
      if (!syncing_) {
        buffer_.SetText(plat::GetWindowText(GetHwnd()));
        top_ = 0;
        plat::InvalidateRect(GetHwnd(), nullptr, true);
      }
      return r;
    }
    case kEmGetSel:
      // The selection start and end are packed into one result.
      return plat::MakeLParam(buffer_.SelStart(), buffer_.SelEnd());
    case kEmSetSel:
      // wParam carries the start and lParam the end; wParam goes through intptr_t before narrowing
      // to int.
      buffer_.SetSel(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
      ScrollCaretIntoView();
      plat::InvalidateRect(GetHwnd(), nullptr, true);
      return 0;
    case plat::WM_KEYUP:
      // control_ records a held Control key for Control+A; the key-up still reaches the base
      // handler.
      if (wParam == plat::VK_CONTROL) control_ = false;
      return plat::WindowObject::HandleMessage(message, wParam, lParam);
    case kEmReplaceSel: {
      // lParam points to a null-terminated string; a null pointer replaces the selection with
      // nothing, which deletes it.
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      buffer_.ReplaceSel(text ? std::u16string(text) : std::u16string());
      Changed();
      return 0;
    }
    case kEmScrollCaret:
      ScrollCaretIntoView();
      return 1;
    default:
      return plat::WindowObject::HandleMessage(message, wParam, lParam);
  }
}

void CVelCeEdit::Changed() {
  // Order matters: the window text is set under the guard, and only then is the caret scrolled
  // into view, because the rewrap in Lines() sees the new text.
  syncing_ = true;
  plat::SetWindowText(GetHwnd(), buffer_.Text());
  syncing_ = false;
  ScrollCaretIntoView();
  plat::InvalidateRect(GetHwnd(), nullptr, true);
}

// A font measured as zero pixels high still gives 1, so the divisions by the line height below
// never divide by zero.
int CVelCeEdit::LineHeight() { return std::max(1, CMeasure().Height()); }

const std::vector<TextLine>& CVelCeEdit::Lines() {
  plat::Rect c;
  plat::GetClientRect(GetHwnd(), c);
  // The wrap width is the client width less the padding on both sides, and is never below 1.
  int full = std::max(1, c.Width() - 2 * PadX());
  // The cache is reused only for the same text and the same client width, and an empty line list
  // is always rebuilt.
  if (linesText_ == buffer_.Text() && linesWidth_ == c.Width() && !lines_.empty()) return lines_;
  CMeasure m;
  auto measure = [&m](std::u16string_view s) { return m.Width(s); };
  lines_ = WrapText(buffer_.Text(), full, measure);
  // Too tall for the box: the bar takes its width from the text.
  if (static_cast<int>(lines_.size()) * m.Height() > c.Height() - 2 * PadY())
    lines_ = WrapText(buffer_.Text(), std::max(1, full - plat::ScrollBarThickness() - 2), measure);
  linesText_ = buffer_.Text();
  linesWidth_ = c.Width();
  return lines_;
}

int CVelCeEdit::LineCount() { return static_cast<int>(Lines().size()); }

bool CVelCeEdit::HasScrollBar() {
  plat::Rect c;
  plat::GetClientRect(GetHwnd(), c);
  // This is the same test Lines() makes, but on the lines it finally kept.
  return LineCount() * LineHeight() > c.Height() - 2 * PadY();
}

plat::Rect CVelCeEdit::ScrollBarRect() {
  if (!HasScrollBar()) return {};
  plat::Rect c;
  plat::GetClientRect(GetHwnd(), c);
  // The track sits 1 pixel inside the frame on the right, top and bottom.
  return {c.right - 1 - plat::ScrollBarThickness(), 1, c.right - 1, c.bottom - 1};
}

plat::Rect CVelCeEdit::TextRect() {
  plat::Rect c;
  plat::GetClientRect(GetHwnd(), c);
  plat::Rect r{c.left + PadX(), c.top + PadY(), c.right - PadX(), c.bottom - PadY()};
  // The text stops 2 pixels left of the bar.
  if (plat::Rect bar = ScrollBarRect(); !bar.IsEmpty()) r.right = bar.left - 2;
  return r;
}

int CVelCeEdit::VisibleLines() { return std::max(1, TextRect().Height() / LineHeight()); }

// The model holds the line count, the visible lines and top_; its Clamp is what bounds every new
// first line below.
plat::ScrollModel CVelCeEdit::BarModel() { return {0, LineCount(), VisibleLines(), top_}; }

void CVelCeEdit::ScrollLines(int lines) {
  int top = BarModel().Clamp(top_ + lines);
  if (top != top_) {
    top_ = top;
    plat::InvalidateRect(GetHwnd(), nullptr, true);
  }
}

void CVelCeEdit::ScrollCaretIntoView() {
  // Before the window exists there is no client area to lay out in, so nothing scrolls.
  if (!GetHwnd()) return;
  int line = LineOfOffset(Lines(), Caret()), visible = VisibleLines();
  int top = top_;
  if (line < top) top = line;
  if (line >= top + visible) top = line - visible + 1;
  top = BarModel().Clamp(top);
  if (top != top_) {
    top_ = top;
    plat::InvalidateRect(GetHwnd(), nullptr, true);
  }
}

void CVelCeEdit::MoveCaret(int offset) {
  // Setting both ends to one offset collapses any selection to the caret.
  buffer_.SetSel(offset, offset);
  ScrollCaretIntoView();
  plat::InvalidateRect(GetHwnd(), nullptr, true);
}

int CVelCeEdit::OffsetAt(plat::Point pt) {
  plat::Rect tr = TextRect();
  int dy = pt.y - tr.top, h = LineHeight();
  // The line is rounded down even above the text: dy = -1 with h = 16 gives top_ - 1, while plain
  // division would give top_; OffsetInLine then clamps it into the text.
  return OffsetInLine(top_ + (dy >= 0 ? dy / h : -((-dy + h - 1) / h)), pt.x - tr.left);
}

int CVelCeEdit::OffsetInLine(int line, int x) {
  const std::vector<TextLine>& lines = Lines();
  // A line outside the text is taken as the first or last line.
  line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
  const TextLine& l = lines[line];
  std::u16string_view text(buffer_.Text());
  CMeasure m;
  int prev = 0;
  // Each prefix is measured, and x falls before character k when it is left of that character's
  // midpoint: with prefix widths 0, 10 and 22, x = 4 gives start + 0, and x = 14 gives start + 1
  // because 14 < (10 + 22) / 2.
  for (int k = 1; k <= l.length; ++k) {
    int w = m.Width(text.substr(l.start, k));
    if (x < (prev + w) / 2) return l.start + k - 1;
    prev = w;
  }
  // Past the middle of the last character, the caret goes to the line's end.
  return l.start + l.length;
}

void CVelCeEdit::OnSize(int, int) {
  // A new size can show more lines, so top_ is clamped again; Lines() rewraps on the next call
  // because the width key no longer matches.
  top_ = BarModel().Clamp(top_);
  plat::InvalidateRect(GetHwnd(), nullptr, true);
}

void CVelCeEdit::OnLButtonDown(plat::Point pt, plat::WParam) {
  // A tap on the bar only scrolls and never moves the caret.
  if (plat::Rect bar = ScrollBarRect(); !bar.IsEmpty() && bar.Contains(pt)) {
    plat::ScrollModel m = BarModel();
    switch (plat::ScrollPartAt(m, bar.Height(), pt.y - bar.top)) {
      case plat::ScrollPart::kBefore:
        // A page scroll moves one line less than a page, and at least one line, so a page of 5
        // moves 4 lines and one line stays in view.
        ScrollLines(-std::max(1, m.page - 1));
        break;
      case plat::ScrollPart::kAfter:
        ScrollLines(std::max(1, m.page - 1));
        break;
      case plat::ScrollPart::kThumb:
        drag_.Press(m, bar.Height(), pt.y - bar.top);
        // Capture keeps the drag's moves arriving when the stylus leaves the bar.
        plat::SetCapture(GetHwnd());
        break;
      default:
        break;
    }
    return;
  }
  // A tap on an unfocused box only takes focus and places the caret; the hold for the menu is
  // checked only when the box already has focus.
  if (plat::GetFocus() != GetHwnd()) {
    plat::SetFocus(GetHwnd());
  } else {
    plat::ShrgInfo info;
    info.hwnd = GetHwnd();
    info.ptDown = pt;
    // When a hold is recognized as the context-menu gesture, the menu opens and the caret stays
    // where it was.
    if (plat::SHRecognizeGesture(info) == plat::GN_CONTEXTMENU) {
      ShowEditMenu(pt);
      return;
    }
  }
  MoveCaret(OffsetAt(pt));
  // Held and moved, the text follows the stylus a line at a time.
  fingerDown_ = true;
  touchY_ = pt.y;
  plat::SetCapture(GetHwnd());
}

void CVelCeEdit::OnMouseMove(plat::Point pt, plat::WParam keys) {
  if (drag_.Active()) {
    plat::Rect bar = ScrollBarRect();
    // The drag gives the first line for the stylus position on the track.
    int top = drag_.Move(BarModel(), bar.Height(), pt.y - bar.top);
    if (top != top_) {
      top_ = top;
      plat::InvalidateRect(GetHwnd(), nullptr, true);
    }
  } else if (fingerDown_ && (keys & plat::MK_LBUTTON)) {
    int h = LineHeight(), before = top_;
    // The text moves by whole lines. touchY_ then moves by the lines actually scrolled (top_ -
    // before), not by those asked for, so that the rest of the movement carries over to the next
    // move.
    ScrollLines(FingerScrollRows(touchY_, pt.y, h));
    touchY_ = AdvanceTouchPoint(touchY_, top_ - before, h);
  }
}

void CVelCeEdit::OnLButtonUp(plat::Point, plat::WParam) {
  // Capture is released only if this control took it, for a thumb drag or a finger drag.
  if (drag_.Active() || fingerDown_) {
    drag_.Release();
    fingerDown_ = false;
    plat::ReleaseCapture();
  }
}

int CVelCeEdit::ShowEditMenu(plat::Point client) {
  buffer_.SaveSelection();
  std::u16string probe;
  // The clipboard is read here only to learn whether it holds text, so that IsGreyed can grey
  // Paste.
  bool clip = plat::GetClipboardText(probe);
  struct Item {
    int id;
    const char16_t* text;
  } const items[] = {{kEditUndo, u"撤销(&U)"}, {0, nullptr},          {kEditCut, u"剪切(&T)"},
                     {kEditCopy, u"复制(&C)"}, {kEditPaste, u"粘贴(&P)"}, {kEditDelete, u"删除(&D)"},
                     {0, nullptr},            {kEditSelectAll, u"全选(&A)"}};
  plat::HMenu menu = plat::CreatePopupMenu();
  // If the menu cannot be made, the result is 0, the same as a dismissed menu.
  if (!menu) return 0;
  for (const Item& it : items) {
    if (!it.text) {
      plat::AppendMenu(menu, plat::MF_SEPARATOR, 0, {});
      continue;
    }
    std::uint32_t flags = plat::MF_STRING | (buffer_.IsGreyed(it.id, clip) ? plat::MF_GRAYED : 0);
    plat::AppendMenu(menu, flags, static_cast<std::uintptr_t>(it.id), it.text);
  }
  plat::Point screen = client;
  plat::ClientToScreen(GetHwnd(), screen);
  // With TPM_RETURNCMD the chosen id comes back as the result instead of being sent as a command,
  // and 0 means the menu was dismissed.
  int command = static_cast<int>(plat::TrackPopupMenu(
      menu, plat::TPM_LEFTALIGN | plat::TPM_TOPALIGN | plat::TPM_RETURNCMD | plat::TPM_NONOTIFY, screen.x,
      screen.y, GetHwnd()));
  plat::DestroyMenu(menu);
  if (command > 0) RunCommand(command);
  return command;
}

void CVelCeEdit::RunCommand(int command) {
  std::u16string clip;
  // clip holds the clipboard text only for Paste, and is empty when that read fails.
  if (command == kEditPaste && !plat::GetClipboardText(clip)) clip.clear();
  // Run takes clip as input for Paste; when it returns true, clip holds the text to put on the
  // clipboard.
  if (buffer_.Run(command, clip)) plat::SetClipboardText(clip);
  // Copy and select all leave the text unchanged, so the window text is not set again.
  if (command != kEditCopy && command != kEditSelectAll) Changed();
  ScrollCaretIntoView();
  plat::InvalidateRect(GetHwnd(), nullptr, true);
}

bool CVelCeEdit::OnChar(char16_t c) {
  if (c == u'\b') {
    // Backspace with no selection first selects the character before the caret; at offset 0
    // nothing is selected and nothing is removed.
    if (buffer_.SelStart() == buffer_.SelEnd() && buffer_.SelStart() > 0)
      buffer_.SetSel(buffer_.SelStart() - 1, buffer_.SelEnd());
    buffer_.ReplaceSel({});
  } else if (c >= 0x20 || c == u'\r') {
    buffer_.ReplaceSel(std::u16string(1, c == u'\r' ? u'\n' : c));
  } else {
    return false;
  }
  Changed();
  return true;
}

bool CVelCeEdit::OnKeyDown(std::uint32_t vk) {
  int s = buffer_.SelStart(), e = buffer_.SelEnd();
  const std::vector<TextLine>& lines = Lines();
  int last = static_cast<int>(lines.size()) - 1;
  int line = LineOfOffset(lines, Caret());
  // The caret's x in its line, to keep when moving between lines.
  auto sameX = [&](int target) {
    std::u16string_view text(buffer_.Text());
    return OffsetInLine(target, CMeasure().Width(text.substr(lines[line].start, Caret() - lines[line].start)));
  };
  switch (vk) {
    case plat::VK_CONTROL:
      control_ = true;
      return true;
    case 'A':
      // Without Control held, A is left for typing.
      if (!control_) return false;
      buffer_.SetSel(0, -1);
      break;
    case plat::VK_LEFT:
      // With a selection, Left collapses it to its start and Right collapses it to its end;
      // otherwise the caret moves one character.
      MoveCaret(s == e ? s - 1 : s);
      return true;
    case plat::VK_RIGHT:
      MoveCaret(s == e ? e + 1 : e);
      return true;
    case plat::VK_UP:
    case plat::VK_DOWN: {
      int target = line + (vk == plat::VK_UP ? -1 : 1);
      if (target < 0 || target > last) break;  // leaves the box
      // The caret is brought into view first, so the scroll below starts from a view that shows
      // it, and then only as far as needed to show the target line.
      ScrollCaretIntoView();
      int top = top_;
      if (target < top) top = target;
      if (target >= top + VisibleLines()) top = target - VisibleLines() + 1;
      top_ = BarModel().Clamp(top);
      MoveCaret(sameX(target));
      return true;
    }
    case plat::VK_PRIOR:
    case plat::VK_NEXT: {
      int page = std::max(1, VisibleLines() - 1);
      // The caret moves by the same page as the view, but it stops at the first or last line.
      int target = std::clamp(line + (vk == plat::VK_PRIOR ? -page : page), 0, last);
      ScrollLines(vk == plat::VK_PRIOR ? -page : page);
      MoveCaret(sameX(target));
      return true;
    }
    case plat::VK_HOME:
      MoveCaret(lines[line].start);
      return true;
    case plat::VK_END:
      MoveCaret(lines[line].start + lines[line].length);
      return true;
    case plat::VK_DELETE:
      // Delete with no selection removes the character after the caret.
      if (s == e) buffer_.SetSel(s, s + 1);
      buffer_.ReplaceSel({});
      Changed();
      return true;
    default:
      break;
  }
  switch (vk) {
    case 'A':
      plat::InvalidateRect(GetHwnd(), nullptr, true);
      return true;
    case plat::VK_UP:
    case plat::VK_DOWN:
    // Up and Down reach this case only from the first or last line; Tab always does.
    case plat::VK_TAB:
      // Past its first or last line the focus moves on, as from any control.
      if (plat::Hwnd parent = plat::GetParent(GetHwnd())) plat::SendMessage(parent, plat::WM_KEYDOWN, vk, 1);
      return true;
    default:
      return false;
  }
}

// The frame colour, the selection and the caret all depend on focus, so both focus changes
// repaint.
void CVelCeEdit::OnSetFocus(plat::Hwnd) { plat::InvalidateRect(GetHwnd(), nullptr, true); }
void CVelCeEdit::OnKillFocus(plat::Hwnd) { plat::InvalidateRect(GetHwnd(), nullptr, true); }

void CVelCeEdit::OnPaint(plat::Painter& p, const plat::Rect&) {
  plat::Rect client;
  // An empty client area, or one that cannot be read, paints nothing.
  if (!plat::GetClientRect(GetHwnd(), client) || client.IsEmpty()) return;
  bool focused = plat::GetFocus() == GetHwnd();
  p.FillRect(client, plat::Rgb(255, 255, 255));
  p.FrameRect(client, focused ? plat::Rgb(0, 0, 255) : plat::Rgb(0x80, 0x80, 0x80));
  p.SelectFont(plat::GetSystemFont());
  p.SetBkMode(plat::TRANSPARENT);
  const std::vector<TextLine>& lines = Lines();
  plat::Rect tr = TextRect();
  int h = LineHeight();
  std::u16string_view text(buffer_.Text());
  int s = buffer_.SelStart(), e = buffer_.SelEnd();
  // Clipping to the text rectangle cuts off a partly shown last line before the frame, which is
  // why the lines themselves are drawn with DT_NOCLIP.
  p.SetClip(tr);
  constexpr std::uint32_t kLine = plat::DT_SINGLELINE | plat::DT_NOPREFIX | plat::DT_NOCLIP;
  for (int i = top_, y = tr.top; i < static_cast<int>(lines.size()) && y < tr.bottom; ++i, y += h) {
    const TextLine& l = lines[i];
    std::u16string_view shown = text.substr(l.start, l.length);
    auto xAt = [&](int offset) { return tr.left + p.GetTextExtent(shown.substr(0, offset - l.start)).cx; };
    // The selection is cut to this line: a selection from 3 to 10 on a line starting at 8 with
    // length 5 gives a = 8 and b = 10, so the first two characters are highlighted.
    int a = std::max(s, l.start), b = std::min(e, l.start + l.length);
    if (focused && a < b) p.FillRect({xAt(a), y, xAt(b), y + h}, plat::Rgb(0x33, 0x66, 0xCC));
    p.SetTextColor(0);
    p.DrawText(shown, plat::Rect{tr.left, y, tr.right, y + h}, kLine);
    // The caret is drawn only on the line LineOfOffset gives for it, so an offset at a wrap point
    // is drawn once.
    if (focused && s == e && LineOfOffset(lines, e) == i) {
      int x = xAt(e);
      p.Line(x, y + 1, x, y + h - 1, 0);
    }
  }
  // The clip goes back to the whole client area so that the bar, which lies outside the text
  // rectangle, can be drawn.
  p.SetClip(client);
  if (plat::Rect bar = ScrollBarRect(); !bar.IsEmpty()) plat::PaintScrollBar(p, bar, true, BarModel());
}
