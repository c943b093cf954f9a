/*
 * Implements a single-line edit whose content, caret and selection live in state_. After each user
 * edit, Changed mirrors that content into the window text. Painting scrolls the text horizontally
 * to keep the caret in view, and OffsetAt maps a tap back to a character using the same masked
 * text and scroll offset. Shift and Ctrl are tracked in flags set by key-down and cleared by
 * key-up or by losing the focus.
 */
#include "platform/controls/Edit.h"

#include <algorithm>

#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

namespace plat {

namespace {

int Pad() { return ScaleForDpi(3); }

std::u16string Shown(const Edit& e, const std::u16string& text) {
  // A password shows one '*' per character, so character offsets on screen match the real text.
  if (e.GetStyle() & ES_PASSWORD) return std::u16string(text.size(), u'*');
  return text;
}

int Width(Painter& p, std::u16string_view s) { return s.empty() ? 0 : p.GetTextExtent(s).cx; }

}  // namespace

void Edit::GetSel(int& start, int& end) const {
  start = static_cast<int>(state_.SelStart());
  end = static_cast<int>(state_.SelEnd());
}

void Edit::SetSel(int start, int end) {
  state_.SetSel(start, end);
  Redraw();
}

void Edit::ReplaceSel(std::u16string_view text) {
  if (state_.Insert(text)) Changed();
}

void Edit::SetReadOnly(bool readOnly) {
  std::uint32_t style = GetStyle();
  SetWindowLong(GetHwnd(), GWL_STYLE, readOnly ? (style | ES_READONLY) : (style & ~ES_READONLY));
  Redraw();
}

bool Edit::IsReadOnly() const { return (GetStyle() & ES_READONLY) != 0; }

void Edit::SetLimitText(std::size_t limit) { state_.SetLimit(limit); }

bool Edit::WantsFocus() const { return CanFocus(); }

LResult Edit::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_SETTEXT: {
      const char16_t* text = reinterpret_cast<const char16_t*>(lParam);
      // Outside text replaces the whole content and resets the scroll. The base then stores the
      // window text, and EN_CHANGE follows.
      state_.SetText(text ? std::u16string_view(text) : std::u16string_view());
      scroll_ = 0;
      LResult r = Control::HandleMessage(message, wParam, lParam);
      NotifyCommand(EN_CHANGE);
      return r;
    }
    case WM_KEYUP:
      // The modifier flags are kept by hand, from key-down and key-up.
      if (wParam == VK_SHIFT) shift_ = false;
      if (wParam == VK_CONTROL) control_ = false;
      break;
    case WM_LBUTTONDOWN:
      // The tap that brings the focus leaves the whole text selected, so a
      // figure can be typed over at once; a later tap places the caret.
      tapTookFocus_ = !HasFocus();
      break;
    case WM_CREATE: {
      // The creation text is the first content.
      LResult r = Control::HandleMessage(message, wParam, lParam);
      // This runs after the base, so GetText already returns the creation text.
      state_.SetText(GetText());
      return r;
    }
    default:
      break;
  }
  return Control::HandleMessage(message, wParam, lParam);
}

void Edit::Changed() {
  // DefWindowProc stores the window text without passing through this class's own WM_SETTEXT
  // handler, which would reset the caret and the scroll.
  DefWindowProc(GetHwnd(), WM_SETTEXT, 0, reinterpret_cast<LParam>(state_.Text().c_str()));
  Redraw();
  NotifyCommand(EN_CHANGE);
}

void Edit::OnPaint(Painter& p, const Rect&) {
  Rect r = ClientRect();
  bool editable = IsEnabled() && !IsReadOnly();
  p.FillRect(r, editable ? theme::kWindow : theme::kFace);
  DrawFrame(p, r, HasFocus());
  std::u16string text = Shown(*this, state_.Text());
  int caretX = Width(p, std::u16string_view(text).substr(0, state_.Caret()));
  int view = r.Width() - 2 * Pad();
  // Keep the caret in view.
  if (caretX - scroll_ > view) scroll_ = caretX - view;
  if (caretX < scroll_) scroll_ = caretX;
  int x0 = Pad() - scroll_;
  // The clip keeps scrolled text off the one-pixel frame.
  p.SetClip({1, 1, r.right - 1, r.bottom - 1});
  p.SetBkMode(TRANSPARENT);
  if (HasFocus() && state_.HasSelection()) {
    int a = Width(p, std::u16string_view(text).substr(0, state_.SelStart()));
    int b = Width(p, std::u16string_view(text).substr(0, state_.SelEnd()));
    p.FillRect({x0 + a, Pad(), x0 + b, r.bottom - Pad()}, theme::kHighlight);
  }
  Rect tr{x0, 0, x0 + Width(p, text) + 1, r.bottom};
  p.SetTextColor(IsEnabled() ? theme::kText : theme::kGrayText);
  p.DrawText(text, tr, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (HasFocus() && state_.HasSelection()) {
    // The selected part again, in the highlight's text colour.
    int a = Width(p, std::u16string_view(text).substr(0, state_.SelStart()));
    std::u16string sel = text.substr(state_.SelStart(), state_.SelEnd() - state_.SelStart());
    p.SetTextColor(theme::kHighlightText);
    p.DrawText(sel, Rect{x0 + a, 0, x0 + a + Width(p, sel) + 1, r.bottom}, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (HasFocus()) p.Line(x0 + caretX, Pad(), x0 + caretX, r.bottom - Pad(), theme::kText);
}

int Edit::OffsetAt(int x) {
  MemorySurface measure(1, 1);
  Painter& p = measure.GetPainter();
  std::u16string text = Shown(*this, state_.Text());
  int target = x - Pad() + scroll_;
  int prev = 0;
  // A tap left of the midpoint of character i places the caret before that character. For example,
  // with prefix widths 0, 8 and 16, a target of 5 fails at i = 1 (midpoint 4) and passes at i = 2
  // (midpoint 12), so the result is 1. A tap past the text gives its end.
  for (std::size_t i = 1; i <= text.size(); ++i) {
    int w = Width(p, std::u16string_view(text).substr(0, i));
    if (target < (prev + w) / 2) return static_cast<int>(i - 1);
    prev = w;
  }
  return static_cast<int>(text.size());
}

void Edit::OnLButtonDown(Point pt, WParam) {
  // The tap that brought the focus leaves OnSetFocus's select-all in place.
  if (tapTookFocus_ && HasFocus()) {
    tapTookFocus_ = false;
    return;
  }
  state_.MoveTo(static_cast<std::size_t>(OffsetAt(pt.x)), false);
  Redraw();
}

bool Edit::OnKeyDown(std::uint32_t vk) {
  bool editable = !IsReadOnly();
  switch (vk) {
    case VK_SHIFT:
      shift_ = true;
      return true;
    case VK_CONTROL:
      control_ = true;
      return true;
    case 'A':
      // Without Ctrl, 'A' is forwarded to the base. The letter itself arrives through OnChar.
      if (!control_) return Control::OnKeyDown(vk);
      state_.SetSel(0, -1);
      break;
    case VK_LEFT:
      state_.MoveLeft(shift_);
      break;
    case VK_RIGHT:
      state_.MoveRight(shift_);
      break;
    case VK_HOME:
      state_.MoveHome(shift_);
      break;
    case VK_END:
      state_.MoveEnd(shift_);
      break;
    case VK_BACK:
      // Backspace and Delete are consumed even when read-only, so they never move the dialog's
      // focus.
      if (editable && state_.Backspace()) Changed();
      return true;
    case VK_DELETE:
      if (editable && state_.Delete()) Changed();
      return true;
    default:
      // Other keys, such as Tab, Up/Down and Return, go to the base, which forwards navigation
      // keys to the parent.
      return Control::OnKeyDown(vk);
  }
  Redraw();
  return true;
}

bool Edit::OnChar(char16_t c) {
  if (c < 0x20 || c == 0x7F) return false;  // control characters came as keys
  if (IsReadOnly()) return true;
  // Non-digits are swallowed in a number field instead of being passed on.
  if ((GetStyle() & ES_NUMBER) && (c < u'0' || c > u'9')) return true;
  if (state_.Insert(std::u16string_view(&c, 1))) Changed();
  return true;
}

void Edit::OnSetFocus(Hwnd) {
  state_.SetSel(0, -1);  // the phone selects all on entry
  Redraw();
  NotifyCommand(EN_SETFOCUS);
}

void Edit::OnKillFocus(Hwnd) {
  // The key-ups may go to another window once the focus leaves, so the flags are cleared here.
  shift_ = control_ = false;
  state_.SetSel(-1, 0);
  Redraw();
  NotifyCommand(EN_KILLFOCUS);
}

}  // namespace plat
