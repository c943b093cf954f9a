/*
 * Runs the shell's single bubble window. A client posts the registered request message with the
 * action in wParam's low byte, the id above it and the sink window in lParam. The host reads the
 * bubble from the sink's property and queues it newest first in waiting_. It then shows the front
 * entry as shown_ until the hide timer, a tap or a removal calls Hide, which moves on to the next.
 * showing_ tells whether shown_ is on screen.
 */
#include "platform/shell/NotificationHost.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/Text.h"
#include "platform/shell/Notification.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/X11Display.h"

namespace plat::shell {

namespace {

constexpr std::uintptr_t kHideTimer = 1;
constexpr Color kBackground = Rgb(0xFF, 0xFF, 0xE1);
constexpr Color kBorder = Rgb(0x10, 0x3C, 0x8C);
constexpr std::size_t kMaxWaiting = 16;  // older news gives way to newer

int Margin() { return ScaleForDpi(4); }

Font TitleFont() {
  Font f = GetSystemFont();
  f.weight = 700;
  return f;
}

// The next line of `rest` (without its line feed); the rest moves past it.
std::string TakeLine(std::string& rest) {
  // Without a line feed nl is npos, so substr takes the whole string and rest becomes empty: with
  // "10\n0\nHi" three calls give "10", "0", then "Hi".
  std::size_t nl = rest.find('\n');
  std::string line = rest.substr(0, nl);
  rest = nl == std::string::npos ? std::string() : rest.substr(nl + 1);
  return line;
}

}  // namespace

bool NotificationHost::Create(int screenWidth, int top) {
  screenWidth_ = screenWidth;
  top_ = top;
  WndClass wc;
  if (!GetClassInfo(bubble::kHostClass, wc)) RegisterClass(WndClass{bubble::kHostClass, DefWindowProc, nullptr, kBackground});
  // The window starts hidden, since WS_VISIBLE is not given; ShowNext sets the real position and
  // height before each bubble appears.
  return WindowObject::Create(WS_EX_TOPMOST, bubble::kHostClass, u"", WS_POPUP,
                              {Margin(), top, screenWidth - Margin(), top + ScaleForDpi(40)}, 0, 0);
}

bool NotificationHost::OnCreate(const CreateStruct&) {
  // If registration fails this stays 0, and HandleMessage then treats no message as a request.
  requestMessage_ = RegisterWindowMessage(bubble::kRequestMessage);
  return true;
}

bool NotificationHost::Read(Hwnd sink, std::uint32_t id, Bubble& out) {
  if (!IsWindow(sink)) return false;
  std::string rest = x11::GetUtf8Property(sink, bubble::DataProperty(id).c_str());
  // An empty or missing property means there is nothing to show, so the request adds no bubble.
  if (rest.empty()) return false;
  out.sink = sink;
  out.id = id;
  out.seconds = static_cast<std::uint32_t>(std::strtoul(TakeLine(rest).c_str(), nullptr, 10));
  out.callback = static_cast<std::uint32_t>(std::strtoul(TakeLine(rest).c_str(), nullptr, 10));
  out.title = Utf8ToWide(TakeLine(rest));
  out.text = Utf8ToWide(rest);
  // A seconds line that is not a number parses as 0 and becomes 1 here; 900 becomes 600.
  out.seconds = std::clamp<std::uint32_t>(out.seconds, 1, 600);
  return true;
}

LResult NotificationHost::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == requestMessage_ && requestMessage_ != 0) {
    const std::uint32_t w = static_cast<std::uint32_t>(wParam);
    const Hwnd sink = static_cast<Hwnd>(lParam);
    // Example: wParam 0x000501 gives id 5 and action 1, a removal.
    const std::uint32_t id = w >> 8;
    // Runs for add and remove alike, so a removal needs only this call and the ShowNext below.
    Remove(sink, id);  // a repeated id replaces what it showed
    Bubble b;
    if ((w & 0xFF) == bubble::kAdd && Read(sink, id, b)) {
      waiting_.push_front(std::move(b));  // the newest news first
      if (waiting_.size() > kMaxWaiting) waiting_.pop_back();
      // The interrupted bubble goes to the back, so it comes back after every newer one, with a
      // full timer again.
      if (showing_) waiting_.push_back(shown_), showing_ = false;  // the one shown waits its turn again
    }
    if (!showing_) ShowNext();
    return 0;
  }
  return WindowObject::HandleMessage(message, wParam, lParam);
}

void NotificationHost::Remove(Hwnd sink, std::uint32_t id) {
  std::erase_if(waiting_, [&](const Bubble& b) { return b.sink == sink && b.id == id; });
  if (showing_ && shown_.sink == sink && shown_.id == id) Hide();
}

int NotificationHost::HeightFor(const Bubble& b) {
  // The 1x1 surface only measures: DT_CALCRECT sets each rect's bottom without drawing.
  MemorySurface probe(1, 1);
  Painter& p = probe.GetPainter();
  // The window is two margins narrower than the screen, and OnPaint insets text by one more margin
  // on each side.
  const int width = screenWidth_ - 4 * Margin();
  p.SelectFont(TitleFont());
  Rect title{0, 0, width, 0};
  p.DrawText(b.title, title, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  p.SelectFont(GetSystemFont());
  Rect text{0, 0, width, 0};
  p.DrawText(b.text, text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  return title.Height() + text.Height() + 3 * Margin();
}

void NotificationHost::ShowNext() {
  // Stops the previous bubble's timer so it cannot cut the new one short.
  KillTimer(GetHwnd(), kHideTimer);
  while (!waiting_.empty() && !IsWindow(waiting_.front().sink)) waiting_.pop_front();
  if (waiting_.empty()) {
    ShowWindow(GetHwnd(), SW_HIDE);
    return;
  }
  shown_ = std::move(waiting_.front());
  waiting_.pop_front();
  showing_ = true;
  SetWindowText(GetHwnd(), shown_.title);
  SetWindowPos(GetHwnd(), HWND_TOPMOST, Margin(), top_ + Margin(), screenWidth_ - 2 * Margin(), HeightFor(shown_), 0);
  // SW_SHOWNA shows the bubble without taking activation from the program in use.
  ShowWindow(GetHwnd(), SW_SHOWNA);
  InvalidateRect(GetHwnd(), nullptr, true);
  SetTimer(GetHwnd(), kHideTimer, shown_.seconds * 1000);
}

void NotificationHost::Hide() {
  showing_ = false;
  ShowNext();
}

void NotificationHost::OnTimer(std::uintptr_t id) {
  if (id == kHideTimer) Hide();
}

void NotificationHost::OnLButtonUp(Point, WParam) {
  if (!showing_) return;
  // The bubble's id goes in wParam; a callback of 0 or a destroyed sink posts nothing.
  if (shown_.callback && IsWindow(shown_.sink)) PostMessage(shown_.sink, shown_.callback, shown_.id, 0);
  Hide();
}

void NotificationHost::OnPaint(Painter& p, const Rect&) {
  Rect r;
  GetClientRect(GetHwnd(), r);
  p.FillRect(r, kBackground);
  p.FrameRect(r, kBorder);
  if (!showing_) return;
  p.SetBkMode(TRANSPARENT);
  p.SetTextColor(Rgb(0, 0, 0));
  const int m = Margin();
  p.SelectFont(TitleFont());
  Rect title{r.left + m, r.top + m, r.right - m, r.bottom - m};
  // The returned height places the text one margin below the title.
  const int titleHeight = p.DrawText(shown_.title, title, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  p.SelectFont(GetSystemFont());
  Rect text{r.left + m, r.top + 2 * m + titleHeight, r.right - m, r.bottom - m};
  p.DrawText(shown_.text, text, DT_WORDBREAK | DT_NOPREFIX);
}

}  // namespace plat::shell
