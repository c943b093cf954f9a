#include "platform/shell/TitleBar.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cairo.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/base/Text.h"
#include "platform/shell/TitleBarClient.h"
#include "platform/shell/Tray.h"
#include "platform/win/Automation.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/X11Display.h"

namespace plat::shell {

namespace {

constexpr Color kBarColor = Rgb(0x10, 0x3C, 0x8C);
constexpr std::uintptr_t kClockTimer = 1;
// Posted to the bar when a window of another program that owns icons is
// destroyed; wParam is the window.
constexpr std::uint32_t kOwnerGoneMessage = WM_USER + 1;
constexpr std::uint32_t kFocusMovedMessage = WM_USER + 2;

// The bar that hears of destroyed owners (one shell per display).
std::atomic<Hwnd> g_bar{0};
// The root window property by which programs announce a focus change.
std::atomic<Atom> g_focusAtom{None};

// Runs on the thread that reads the display; the bar's own thread drops the
// icons. The server tells of every window that was asked to be watched, so
// no timer has to look for owners that are gone.
void WatchOwners(XEvent& ev) {
  Hwnd bar = g_bar.load();
  if (!bar) return;
  if (ev.type == DestroyNotify && ev.xdestroywindow.window == ev.xany.window)
    PostMessage(bar, kOwnerGoneMessage, static_cast<WParam>(ev.xdestroywindow.window), 0);
  if (ev.type == PropertyNotify && ev.xproperty.atom == g_focusAtom.load() && ev.xproperty.atom != None)
    PostMessage(bar, kFocusMovedMessage, 0, 0);
}

// Asks the server to tell this process when another program's window goes.
// False when it is gone already.
bool WatchOwner(Hwnd owner) {
  if (GetWindowThreadId(owner) != 0) return true;  // ours: the minute's check sees it go
  return !x11::Dpy() || x11::SelectMoreEvents(owner, StructureNotifyMask);
}

std::u16string ClockText() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char buf[8];
  strftime(buf, sizeof buf, "%H:%M", &local);
  return Utf8ToWide(buf);
}

}  // namespace

// One notification icon: draws its picture, posts the owner's callback on a tap.
class TrayIconWindow : public WindowObject {
 public:
  TrayIconWindow(Hwnd owner, std::uint32_t id, std::uint32_t callback, const Image* image)
      : owner_(owner), id_(id), callback_(callback), image_(image) {}
  void Update(std::uint32_t callback, const Image* image) {
    callback_ = callback;
    image_ = image;
    InvalidateRect(GetHwnd(), nullptr, true);
  }

 protected:
  bool OnEraseBackground(Painter& p) override {
    Rect r;
    GetClientRect(GetHwnd(), r);
    p.FillRect(r, kBarColor);
    return true;
  }
  void OnPaint(Painter& p, const Rect&) override {
    if (!image_) return;
    Rect r;
    GetClientRect(GetHwnd(), r);
    p.DrawImage((r.Width() - image_->Width()) / 2, (r.Height() - image_->Height()) / 2, *image_);
  }
  void OnLButtonDown(Point, WParam) override {
    if (callback_) PostMessage(owner_, callback_, id_, WM_LBUTTONDOWN);
  }

 private:
  Hwnd owner_;
  std::uint32_t id_;
  std::uint32_t callback_;
  const Image* image_;
};

TitleBar::TitleBar() = default;
TitleBar::~TitleBar() = default;

bool TitleBar::Create(int width, int height) {
  WndClass wc;
  if (!GetClassInfo(u"HHTaskBar", wc)) RegisterClass(WndClass{u"HHTaskBar", DefWindowProc, nullptr, kBarColor});
  if (!GetClassInfo(u"TrayIcon", wc)) RegisterClass(WndClass{u"TrayIcon", DefWindowProc, nullptr, kBarColor});
  return WindowObject::Create(0, u"HHTaskBar", caption_, WS_VISIBLE, {0, 0, width, height}, 0, 0);
}

bool TitleBar::OnCreate(const CreateStruct&) {
  requestMessage_ = RegisterWindowMessage(tray::kRequestMessage);
  static std::once_flag watching;
  std::call_once(watching, [] {
    {
      x11::XLock lock;
      g_focusAtom = XInternAtom(x11::Dpy(), x11::kFocusProperty, False);
    }
    AddEventWatcher(WatchOwners);
    // Programs announce on the root window where the keyboard went.
    x11::SelectMoreEvents(x11::Root(), PropertyChangeMask);
  });
  g_bar = GetHwnd();
  ArmClock();
  Layout();
  UpdateCaption();
  return true;
}

void TitleBar::OnSize(int, int) { Layout(); }

void TitleBar::OnDestroy() {
  Hwnd self = GetHwnd();
  g_bar.compare_exchange_strong(self, 0);
}

void TitleBar::ArmClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const auto intoMinute = static_cast<std::uint32_t>((now.tv_sec % 60) * 1000 + now.tv_nsec / 1000000);
  SetTimer(GetHwnd(), kClockTimer, 60000 - intoMinute + 20);
}

int TitleBar::ClockWidth() {
  MemorySurface probe(1, 1);
  return probe.GetPainter().GetTextExtent(u"00:00").cx + ScaleForDpi(8);
}

void TitleBar::OnPaint(Painter& p, const Rect&) {
  Rect r;
  GetClientRect(GetHwnd(), r);
  p.FillRect(r, kBarColor);
  p.SetBkMode(TRANSPARENT);
  p.SetTextColor(Rgb(255, 255, 255));
  Font f = GetSystemFont();
  f.weight = 700;
  p.SelectFont(f);
  int captionRight = std::max(ScaleForDpi(6), (freeRight_ > 0 ? freeRight_ : r.right) - ScaleForDpi(4));
  p.DrawText(caption_, Rect{ScaleForDpi(6), 0, captionRight, r.bottom},
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  shownClock_ = ClockText();
  p.DrawText(shownClock_, Rect{r.right - ClockWidth(), 0, r.right - ScaleForDpi(4), r.bottom},
             DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
}

void TitleBar::UpdateCaption() {
  // The top-level window holding the keyboard: the Today screen is "今日";
  // the bar itself (a tap on it or its tray icons) and a window without a
  // caption (an open menu) leave the caption as it was.
  Display* dpy = x11::Dpy();
  if (!dpy) return;
  std::u16string caption = caption_;
  {
    x11::ErrorTrap trap;
    ::Window focus = 0, root = 0, parent = 0, *children = nullptr;
    int revert = 0;
    unsigned count = 0;
    XGetInputFocus(dpy, &focus, &revert);
    ::Window top = focus;
    while (top > PointerRoot && top != x11::Root() && XQueryTree(dpy, top, &root, &parent, &children, &count)) {
      if (children) XFree(children);
      children = nullptr;
      if (parent == root) break;
      top = parent;
    }
    if (top <= PointerRoot || top == x11::Root() || trap.Failed()) {
      caption = u"今日";
    } else {
      std::u16string cls = GetClassName(static_cast<Hwnd>(top));
      if (cls == u"DesktopExplorerWindow") {
        caption = u"今日";
      } else if (cls != u"HHTaskBar") {
        if (std::u16string text = GetWindowText(static_cast<Hwnd>(top)); !text.empty()) caption = text;
      }
    }
  }
  if (caption != caption_) {
    caption_ = caption;
    SetWindowText(GetHwnd(), caption_);  // other programs read it there
    InvalidateRect(GetHwnd(), nullptr, false);
  }
}

void TitleBar::OnTimer(std::uintptr_t id) {
  if (id != kClockTimer) return;
  ArmClock();
  UpdateCaption();  // a focus change no program announced
  if (ClockText() != shownClock_) InvalidateRect(GetHwnd(), nullptr, false);
  // Other programs' windows report their end; this catches the shell's own
  // and any whose report was missed.
  std::size_t before = icons_.size();
  std::erase_if(icons_, [](const Icon& i) { return !IsWindow(i.owner); });
  if (icons_.size() != before) Layout();
}

void TitleBar::DropIconsOf(Hwnd owner) {
  std::size_t before = icons_.size();
  std::erase_if(icons_, [owner](const Icon& i) { return i.owner == owner; });
  if (icons_.size() != before) Layout();
}

LResult TitleBar::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == kOwnerGoneMessage) {
    DropIconsOf(static_cast<Hwnd>(wParam));
    return 0;
  }
  if (message == kFocusMovedMessage) {
    UpdateCaption();
    return 0;
  }
  if (message == requestMessage_ && requestMessage_ != 0) {
    std::uint32_t w = static_cast<std::uint32_t>(wParam);
    HandleRequest(w & 0xFF, w >> 8, static_cast<Hwnd>(lParam));
    return 0;
  }
  return WindowObject::HandleMessage(message, wParam, lParam);
}

void TitleBar::ReadIcon(Icon& icon) {
  Display* dpy = x11::Dpy();
  x11::ErrorTrap trap;
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, icon.owner, XInternAtom(dpy, tray::IconProperty(icon.id).c_str(), False), 0,
                         1 + 2 + 64 * 64, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count >= 1) {
    const long* v = reinterpret_cast<const long*>(data);
    if (v[0] >= 0) icon.callback = static_cast<std::uint32_t>(v[0]);
    if (count >= 3) {
      long w = v[1], h = v[2];
      // Sizes are checked against what was sent: a short property is refused.
      if (w > 0 && h > 0 && w <= 64 && h <= 64 && count >= static_cast<unsigned long>(3 + w * h)) {
        std::unique_ptr<Image> image(Image::Create(static_cast<int>(w), static_cast<int>(h)));
        std::uint32_t* px = image->Pixels();
        for (long i = 0; i < w * h; ++i) px[i] = static_cast<std::uint32_t>(v[3 + i]);
        cairo_surface_mark_dirty(image->Surface());
        icon.image = std::move(image);
      }
    }
  }
  if (data) XFree(data);
  std::string tip = x11::GetUtf8Property(icon.owner, tray::TipProperty(icon.id).c_str());
  if (!tip.empty()) icon.tip = Utf8ToWide(tip);
}

void TitleBar::HandleRequest(std::uint32_t action, std::uint32_t id, Hwnd owner) {
  auto it = std::find_if(icons_.begin(), icons_.end(), [&](const Icon& i) { return i.owner == owner && i.id == id; });
  if (action == NIM_DELETE) {
    if (it != icons_.end()) icons_.erase(it);
  } else if (action == NIM_ADD) {
    if (it != icons_.end() || !IsWindow(owner) || !WatchOwner(owner)) return;
    Icon icon;
    icon.owner = owner;
    icon.id = id;
    ReadIcon(icon);
    icons_.push_back(std::move(icon));
  } else if (action == NIM_MODIFY) {
    if (it == icons_.end()) return;
    ReadIcon(*it);
    if (it->window) {
      it->window->Update(it->callback, it->image.get());
      SetWindowText(it->window->GetHwnd(), it->tip);
    }
  }
  Layout();
}

void TitleBar::Layout() {
  Rect r;
  GetClientRect(GetHwnd(), r);
  int size = r.Height();
  int x = r.right - ClockWidth();
  for (Icon& icon : icons_) {
    x -= size;
    if (!icon.window) {
      icon.window = std::make_unique<TrayIconWindow>(icon.owner, icon.id, icon.callback, icon.image.get());
      icon.window->Create(0, u"TrayIcon", icon.tip, WS_CHILD | WS_VISIBLE, {x, 0, x + size, size}, GetHwnd(), icon.id);
    } else {
      MoveWindow(icon.window->GetHwnd(), x, 0, size, size, true);
    }
  }
  // What is left of the icons is free for a program's icon.
  const int before = freeRight_;
  freeRight_ = std::max(0, x);
  long free = freeRight_;
  x11::SetCardinalProperty(GetHwnd(), kTitleFreeProperty, &free, 1);
  InvalidateRect(GetHwnd(), nullptr, false);
  // A program's icon in the bar places itself in the free part when it
  // paints: told now, it moves out from under a new tray icon at once.
  if (freeRight_ != before)
    for (Hwnd child : GetChildWindows(GetHwnd())) InvalidateRect(child, nullptr, true);
}

}  // namespace plat::shell
