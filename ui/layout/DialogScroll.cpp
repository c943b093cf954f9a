/*
 * Keeps each dialog's vertical scroll state in a process-wide map keyed by window handle and
 * guarded by a mutex, and mirrors that state with a child bar window in the strip to the right of
 * the narrowed client area. SetDialogScroll stores or forgets the state, invalidates the strip,
 * and creates, moves or destroys the bar window. The bar reads the state back on every paint,
 * press and move, and reports taps and drags to its dialog as vertical scroll messages. A second
 * map under its own lock finds a dialog's bar window. The window takes itself out of that map when
 * it is destroyed and deletes itself on its final message.
 */
#include "ui/layout/DialogScroll.h"

#include <map>
#include <mutex>

#include "platform/controls/Dialog.h"
#include "platform/controls/ScrollBar.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"

namespace {

// Registers the bar's window class and is the name IsDialogScrollBar compares against, which is
// how OffsetChildren leaves the bar in place.
constexpr char16_t kBarClass[] = u"BytroveDialogBar";

// ScrollModel takes the fields in the order min, max, page, pos.
plat::ScrollModel ModelOf(const ScrollState& s) { return {s.min, s.max, s.page, s.pos}; }

// The bar as a child window along the dialog's right edge, so the stylus
// reaches it on every dialog: a tap above or below the thumb pages, the
// thumb follows a drag. It tells the dialog through its vertical scroll
// message, which every dialog hands to HandleVScroll.
class CDialogBar : public plat::WindowObject {
 public:
  explicit CDialogBar(plat::Hwnd dialog) : dialog_(dialog) {}

 protected:
  // Returning true skips the default erase, because OnPaint draws the bar over the whole client
  // rectangle.
  bool OnEraseBackground(plat::Painter&) override { return true; }
  void OnPaint(plat::Painter& p, const plat::Rect&) override {
    plat::Rect c;
    plat::GetClientRect(GetHwnd(), c);
    plat::PaintScrollBar(p, c, true, ModelOf(GetDialogScroll(dialog_)));
  }
  // The press is located against the current state and the bar's length. A tap on either page area
  // sends one page message straight away. A tap on the thumb starts a drag and captures the mouse,
  // so the moves and the release still arrive when the stylus leaves the bar.
  void OnLButtonDown(plat::Point pt, plat::WParam) override {
    plat::ScrollModel m = ModelOf(GetDialogScroll(dialog_));
    int length = Length();
    switch (plat::ScrollPartAt(m, length, pt.y)) {
      case plat::ScrollPart::kBefore:
        Send(kSbPageUp, 0);
        break;
      case plat::ScrollPart::kAfter:
        Send(kSbPageDown, 0);
        break;
      case plat::ScrollPart::kThumb:
        drag_.Press(m, length, pt.y);
        plat::SetCapture(GetHwnd());
        break;
      default:
        break;
    }
  }
  // The state is read again on every move because the dialog's handling of the previous track
  // message may have changed it.
  void OnMouseMove(plat::Point pt, plat::WParam) override {
    if (drag_.Active()) Send(kSbThumbTrack, drag_.Move(ModelOf(GetDialogScroll(dialog_)), Length(), pt.y));
  }
  // A release with no drag in progress (the press was on a page area) sends nothing. Otherwise the
  // final position goes out before the drag ends and the capture is released.
  void OnLButtonUp(plat::Point pt, plat::WParam) override {
    if (!drag_.Active()) return;
    Send(kSbThumbPosition, drag_.Move(ModelOf(GetDialogScroll(dialog_)), Length(), pt.y));
    drag_.Release();
    plat::ReleaseCapture();
  }
  void OnDestroy() override;
  // The object is created with new in PlaceBarWindow and frees itself here, so after a successful
  // Create no other code may delete it.
  void OnFinalMessage() override { delete this; }

 private:
  // The track the thumb moves along is the bar window's own client height, in pixels.
  int Length() const {
    plat::Rect c;
    plat::GetClientRect(GetHwnd(), c);
    return c.Height();
  }
  // lParam carries the bar's window handle. ShowFocus and CWindowLayoutHost send 0 there instead.
  void Send(int code, int pos) {
    plat::SendMessage(dialog_, kMsgVScroll, plat::MakeWParam(code, pos), static_cast<plat::LParam>(GetHwnd()));
  }
  plat::Hwnd dialog_;
  plat::ScrollDrag drag_;
};

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

// A dialog has an entry only while its state has a range, because SetDialogScroll erases it
// otherwise.
std::map<plat::Hwnd, ScrollState>& Bars() {
  static std::map<plat::Hwnd, ScrollState> bars;
  return bars;
}

// The bar windows, by dialog. Each is made and destroyed on its dialog's
// thread; the lock is never held while a window is made or destroyed.
std::mutex& WindowsLock() {
  static std::mutex m;
  return m;
}
std::map<plat::Hwnd, CDialogBar*>& BarWindows() {
  static std::map<plat::Hwnd, CDialogBar*> windows;
  return windows;
}
// The pointer is used after the lock is released. This relies on each bar being made and destroyed
// on its dialog's thread.
CDialogBar* BarWindowOf(plat::Hwnd dialog) {
  std::lock_guard<std::mutex> g(WindowsLock());
  auto it = BarWindows().find(dialog);
  return it == BarWindows().end() ? nullptr : it->second;
}

// The entry is found by the object's pointer, not by the dialog key. It is removed before
// OnFinalMessage deletes the object, so BarWindowOf never returns a freed bar.
void CDialogBar::OnDestroy() {
  std::lock_guard<std::mutex> g(WindowsLock());
  auto& windows = BarWindows();
  for (auto it = windows.begin(); it != windows.end(); ++it)
    if (it->second == this) {
      windows.erase(it);
      break;
    }
}

// A focus moved by keys inside a scrolled dialog is scrolled into view.
void ShowFocus(plat::Hwnd dialog, plat::Hwnd focus) {
  // Does nothing when the dialog is not scrolled or nothing has the focus. The control's screen
  // rectangle is converted to the dialog's client coordinates, and PositionToShow chooses the
  // position that fits it into the visible height. A message is sent only when that position
  // differs from the current one.
  ScrollState bar = GetDialogScroll(dialog);
  if (!bar.HasRange() || !focus) return;
  plat::Rect r;
  if (!plat::GetWindowRect(focus, r)) return;
  plat::Point tl{r.left, r.top}, br{r.right, r.bottom};
  plat::ScreenToClient(dialog, tl);
  plat::ScreenToClient(dialog, br);
  int pos = PositionToShow({tl.x, tl.y, br.x, br.y}, DialogClientSize(dialog).cy, bar.pos);
  if (pos != bar.pos) plat::SendMessage(dialog, kMsgVScroll, plat::MakeWParam(kSbThumbPosition, pos), 0);
}

// Puts the dialog's bar window where the bar is, or removes it.
void PlaceBarWindow(plat::Hwnd dialog, bool shown) {
  // Hiding destroys the window, and its OnDestroy removes the map entry. Example: a client 240
  // wide and a bar 13 wide give DialogClientSize 227, so the strip spans x 227 to 240.
  CDialogBar* existing = BarWindowOf(dialog);
  if (!shown) {
    if (existing) existing->Destroy();
    return;
  }
  plat::Size client = DialogClientSize(dialog);
  plat::Rect bar{client.cx, 0, client.cx + DialogScrollBarWidth(), client.cy};
  // The class is registered only the first time, as checked by GetClassInfo. A failed Create frees
  // the object and records nothing. Every new bar installs the focus hook.
  if (!existing) {
    plat::WndClass wc;
    if (!plat::GetClassInfo(kBarClass, wc))
      plat::RegisterClass(plat::WndClass{kBarClass, plat::DefWindowProc, nullptr, plat::kNoBrush});
    auto* w = new CDialogBar(dialog);
    if (!w->Create(0, kBarClass, u"", plat::WS_CHILD | plat::WS_VISIBLE, bar, dialog, 0)) {
      delete w;
      return;
    }
    {
      std::lock_guard<std::mutex> g(WindowsLock());
      BarWindows()[dialog] = w;
    }
    plat::Dialog::SetFocusMovedHook(ShowFocus);
    return;
  }
  // An existing bar is moved to the current strip and repainted, because the state it draws has
  // changed.
  plat::SetWindowPos(existing->GetHwnd(), plat::HWND_TOP, bar.left, bar.top, bar.Width(), bar.Height(),
                     plat::SWP_NOACTIVATE);
  plat::InvalidateRect(existing->GetHwnd(), nullptr, false);
}

}  // namespace

bool IsDialogScrollBar(plat::Hwnd window) { return plat::GetClassName(window) == kBarClass; }

ScrollState GetDialogScroll(plat::Hwnd dialog) {
  std::lock_guard<std::mutex> g(Lock());
  auto it = Bars().find(dialog);
  // The copy is taken under the lock. A dialog without a bar gets the all-zero state.
  return it == Bars().end() ? ScrollState{} : it->second;
}

void SetDialogScroll(plat::Hwnd dialog, const ScrollState& state) {
  // `had` records whether the dialog already had a bar. The window work runs after the lock is
  // released, and nothing happens when the dialog neither had nor has a range.
  bool had, has = state.HasRange();
  {
    std::lock_guard<std::mutex> g(Lock());
    had = Bars().count(dialog) != 0;
    if (has)
      Bars()[dialog] = state;
    else
      Bars().erase(dialog);
  }
  // DialogClientSize already sees the stored state here, so the strip lies beside the narrowed
  // area. The whole client is invalidated when the bar goes away, because the controls' area
  // widens.
  if (has || had) {
    plat::Size client = DialogClientSize(dialog);
    plat::Rect bar{client.cx, 0, client.cx + DialogScrollBarWidth(), client.cy};
    plat::InvalidateRect(dialog, has ? &bar : nullptr, true);
    PlaceBarWindow(dialog, has);
  }
}

// 13 pixels at the base dpi, scaled to the screen.
int DialogScrollBarWidth() { return plat::ScaleForDpi(13); }

plat::Size DialogClientSize(plat::Hwnd dialog) {
  plat::Rect r;
  // Returns a zero size when the client rectangle cannot be read. The width is clamped at 0 when
  // the bar is wider than the client area.
  if (!plat::GetClientRect(dialog, r)) return {};
  int w = r.Width();
  if (GetDialogScroll(dialog).HasRange()) w -= DialogScrollBarWidth();
  return {w < 0 ? 0 : w, r.Height()};
}

void PaintDialogScrollBar(plat::Hwnd dialog, plat::Painter& painter) {
  ScrollState s = GetDialogScroll(dialog);
  if (!s.HasRange()) return;
  plat::Size client = DialogClientSize(dialog);
  int w = DialogScrollBarWidth();
  plat::Rect track{client.cx, 0, client.cx + w, client.cy};
  painter.FillRect(track, plat::Rgb(0xE8, 0xE8, 0xE8));
  // Example: min 0, max 399, page 100 and a client 200 high give span 400 and a thumb 50 high.
  // travel is 299, so at pos 299 the thumb top is 150*299/299 = 150 and its bottom reaches 200.
  // The thumb is at least as tall as the bar is wide, and is inset by 2 pixels on each side.
  int span = s.max - s.min + 1;
  if (span <= 0 || client.cy <= 0) return;
  int thumbH = client.cy * s.page / span;
  if (thumbH < w) thumbH = w;
  if (thumbH > client.cy) thumbH = client.cy;
  int travel = s.max - s.page - s.min;
  int y = travel > 0 ? (client.cy - thumbH) * (s.pos - s.min) / travel : 0;
  painter.FillRect({client.cx + 2, y, client.cx + w - 2, y + thumbH}, plat::Rgb(0x80, 0x80, 0x80));
}
