/*
 * Builds and runs a modal message box. MessageBox either hands the request to a test hook or
 * creates a topmost popup owned by the owner's top-level window, disables that window and runs
 * RunModalLoop on the box's done flag. MessageBoxWindow sizes itself from the measured text height
 * and paints the caption bar, an optional icon disc, the wrapped text and a centred row of
 * buttons. Clicks, keys and closing all go through Finish, which sets result and done. The loop
 * then ends, and MessageBox restores the owner and the earlier focus and returns the result.
 */
#include "platform/win/MessageBox.h"

#include <cairo.h>

#include <mutex>
#include <vector>

#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"

namespace plat {
namespace {

// Guards g_hook. MessageBox copies the hook under this lock and calls the copy outside it, so a
// hook may itself call SetMessageBoxHookForTest without deadlocking.
std::mutex g_hookLock;
MessageBoxHook g_hook;

constexpr Color kBack = Rgb(255, 255, 255);
constexpr Color kCaption = Rgb(0x10, 0x3C, 0x8C);
constexpr Color kText = Rgb(0, 0, 0);

class MessageBoxWindow : public WindowObject {
 public:
  // Only the two-button types get their own labels. Every other value in the type bits, including
  // an unknown one, falls back to a single OK button.
  explicit MessageBoxWindow(const MessageBoxRequest& r) : request_(r) {
    if (r.Buttons() == MB_YESNO) {
      buttons_ = {{IDYES, u"是"}, {IDNO, u"否"}};
    } else if (r.Buttons() == MB_OKCANCEL) {
      buttons_ = {{IDOK, u"确定"}, {IDCANCEL, u"取消"}};
    } else {
      buttons_ = {{IDOK, u"确定"}};
    }
  }
  // RunModalLoop reads this by reference on each pass, so setting it ends the modal loop after the
  // current message is dispatched.
  bool done = false;
  int result = 0;

  // Measures the text with DT_CALCRECT on a 1x1 memory surface, 10000 standing in for unbounded
  // height. For example, at a scale of 1 with 40 px of text and an icon: 22 + 8 + max(40, 24) + 8
  // + 24 + 8 = 110 px, clamped to the work area and centred vertically. The box spans the full
  // work-area width minus a margin on each side.
  Rect Layout(const Rect& work) {
    int margin = ScaleForDpi(8);
    int width = work.Width() - 2 * margin;
    MemorySurface probe(1, 1);
    Rect text{0, 0, width - IconSize() - 3 * margin, 10000};
    int textHeight = probe.GetPainter().DrawText(request_.text, text, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    int height = CaptionHeight() + margin + std::max(textHeight, IconSize()) + margin + ButtonHeight() + margin;
    height = std::min(height, work.Height());
    int top = work.top + (work.Height() - height) / 2;
    return {work.left + margin, top, work.left + margin + width, top + height};
  }

 protected:
  int CaptionHeight() const { return ScaleForDpi(22); }
  int ButtonHeight() const { return ScaleForDpi(24); }
  int IconSize() const { return request_.Icon() ? ScaleForDpi(24) : 0; }

  // Lays the buttons out as one centred row. At a scale of 1 with two buttons in a 300 px client:
  // total = 2*64 + 10 = 138, so button 0 starts at (300 - 138)/2 = 81 and button 1 at 81 + 74 =
  // 155.
  Rect ButtonRect(std::size_t k) {
    Rect c;
    GetClientRect(GetHwnd(), c);
    int w = ScaleForDpi(64), gap = ScaleForDpi(10), margin = ScaleForDpi(8);
    int total = static_cast<int>(buttons_.size()) * w + static_cast<int>(buttons_.size() - 1) * gap;
    int x = (c.Width() - total) / 2 + static_cast<int>(k) * (w + gap);
    int y = c.bottom - margin - ButtonHeight();
    return {x, y, x + w, y + ButtonHeight()};
  }

  // Reports the background as erased, because OnPaint fills the whole client itself.
  bool OnEraseBackground(Painter&) override { return true; }
  void OnPaint(Painter& p, const Rect&) override {
    Rect c;
    GetClientRect(GetHwnd(), c);
    int margin = ScaleForDpi(8);
    p.FillRect(c, kBack);
    p.FrameRect(c, kCaption);
    p.FillRect({0, 0, c.right, CaptionHeight()}, kCaption);
    p.SetBkMode(TRANSPARENT);
    p.SetTextColor(kBack);
    Font bold = GetSystemFont();
    bold.weight = 700;
    p.SelectFont(bold);
    p.DrawText(request_.caption, Rect{margin, 0, c.right - margin, CaptionHeight()},
               DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    p.SelectFont(GetSystemFont());
    int top = CaptionHeight() + margin;
    // IconSize is 0 when the type carries no icon bits, so the disc and glyph are skipped and the
    // text starts at the margin.
    if (int s = IconSize()) {
      // Information: a blue disc with "i"; question: with "?"; others: "!".
      Color disc = request_.Icon() == MB_ICONERROR ? Rgb(0xC0, 0x20, 0x20)
                   : request_.Icon() == MB_ICONEXCLAMATION ? Rgb(0xE0, 0xA0, 0x00)
                                                           : Rgb(0x20, 0x60, 0xD0);
      cairo_t* cr = p.Cairo();
      cairo_save(cr);
      cairo_set_source_rgb(cr, RedOf(disc) / 255.0, GreenOf(disc) / 255.0, BlueOf(disc) / 255.0);
      // Draws a full circle, inscribed in the icon square.
      cairo_arc(cr, margin + s / 2.0, top + s / 2.0, s / 2.0, 0, 6.2832);
      cairo_fill(cr);
      cairo_restore(cr);
      const char16_t* glyph = request_.Icon() == MB_ICONQUESTION ? u"?" : request_.Icon() == MB_ICONINFORMATION ? u"i" : u"!";
      p.SetTextColor(kBack);
      p.SelectFont(bold);
      p.DrawText(glyph, Rect{margin, top, margin + s, top + s}, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
      p.SelectFont(GetSystemFont());
    }
    int left = margin + (IconSize() ? IconSize() + margin : 0);
    p.SetTextColor(kText);
    // The text rectangle ends a margin above the buttons, so long text is cut off rather than
    // drawn over them.
    p.DrawText(request_.text, Rect{left, top, c.right - margin, ButtonRect(0).top - margin}, DT_WORDBREAK | DT_NOPREFIX);
    for (std::size_t k = 0; k < buttons_.size(); ++k) {
      Rect b = ButtonRect(k);
      bool focused = static_cast<int>(k) == focus_;
      p.FillRect(b, focused ? kCaption : Rgb(0xE8, 0xE8, 0xE8));
      p.FrameRect(b, kCaption);
      p.SetTextColor(focused ? kBack : kText);
      p.DrawText(buttons_[k].second, b, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    }
  }
  // Finds the button under the release point. A release outside every button does nothing.
  void OnLButtonUp(Point pt, WParam) override {
    for (std::size_t k = 0; k < buttons_.size(); ++k)
      if (ButtonRect(k).Contains(pt)) Finish(buttons_[k].first);
  }
  // Focus wraps around. With two buttons, Left from index 0 gives (0 + 2 - 1) % 2 = 1. Escape
  // picks the last button: Cancel for OK/Cancel, No for Yes/No, OK when it is alone.
  bool OnKeyDown(std::uint32_t vk) override {
    int n = static_cast<int>(buttons_.size());
    if (vk == VK_TAB || vk == VK_RIGHT || vk == VK_DOWN) focus_ = (focus_ + 1) % n;
    else if (vk == VK_LEFT || vk == VK_UP) focus_ = (focus_ + n - 1) % n;
    else if (vk == VK_RETURN || vk == VK_SPACE) Finish(buttons_[focus_].first);
    else if (vk == VK_ESCAPE) Finish(buttons_.size() == 1 ? IDOK : buttons_.back().first);
    else return false;
    // Repaints so the focused button's highlight follows the key. Returning true marks the key as
    // handled.
    InvalidateRect(GetHwnd(), nullptr, false);
    return true;
  }
  // Closing answers like Escape and leaves the window to MessageBox, which destroys it once the
  // loop ends.
  bool OnClose() override {
    Finish(buttons_.size() == 1 ? IDOK : buttons_.back().first);
    return true;
  }

 private:
  void Finish(int id) {
    result = id;
    done = true;
  }
  MessageBoxRequest request_;
  std::vector<std::pair<int, std::u16string>> buttons_;
  int focus_ = 0;
};

}  // namespace

void SetMessageBoxHookForTest(MessageBoxHook hook) {
  std::lock_guard<std::mutex> hold(g_hookLock);
  g_hook = std::move(hook);
}

// With a hook set, no display is touched and the hook's answer is returned as is.
int MessageBox(Hwnd owner, std::u16string_view text, std::u16string_view caption, std::uint32_t type) {
  MessageBoxRequest request{owner, std::u16string(text), std::u16string(caption), type};
  MessageBoxHook hook;
  {
    std::lock_guard<std::mutex> hold(g_hookLock);
    hook = g_hook;
  }
  if (hook) return hook(request);
  if (!HasDisplay()) return 0;

  WndClass wc;
  // Registers the window class only the first time a box is shown.
  if (!GetClassInfo(u"BytroveMessageBox", wc))
    RegisterClass(WndClass{u"BytroveMessageBox", DefWindowProc, nullptr, kNoBrush});
  MessageBoxWindow box(request);
  Rect r = box.Layout(GetWorkArea());
  // The owner's top-level window takes no input while the box is up.
  Hwnd top = owner;
  while (top && GetParent(top) && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
  // Only an owner that was enabled is disabled and re-enabled, so an owner that was already
  // disabled stays that way afterwards.
  bool reenable = top && IsWindowEnabled(top);
  if (!box.Create(WS_EX_TOPMOST, u"BytroveMessageBox", caption, WS_POPUP | WS_VISIBLE, r, top, 0)) return 0;
  // Taken before the owner is disabled, which drops a focus it held itself.
  Hwnd previousFocus = GetFocus();
  if (reenable) EnableWindow(top, false);
  SetFocus(box.GetHwnd());
  // If WM_QUIT ends the loop, Finish never ran and the result stays 0.
  RunModalLoop(box.done);
  if (reenable) EnableWindow(top, true);
  box.Destroy();
  // The earlier focus is restored only if that window still exists, since the modal loop may have
  // destroyed it.
  if (previousFocus && IsWindow(previousFocus)) SetFocus(previousFocus);
  return box.result;
}

}  // namespace plat
