// Tracking a popup menu: one window per open level, the pointer and keys
// grabbed for the root level, a nested loop until a choice or dismissal.
#include <X11/Xlib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win/Menu.h"
#include "platform/win/MenuData.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"
#include "platform/win/X11Display.h"

namespace plat {
namespace {

constexpr Color kMenuBack = Rgb(255, 255, 255);
constexpr Color kMenuHot = Rgb(0x10, 0x3C, 0x8C);
constexpr Color kMenuText = Rgb(0, 0, 0);
constexpr Color kMenuGrey = Rgb(0x90, 0x90, 0x90);

struct Tracker;

bool Selectable(const MenuItem& i) { return !(i.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// The letter after the single "&" of a menu text, upper case; 0 for none.
char16_t Mnemonic(const std::u16string& text) {
  for (std::size_t k = 0; k + 1 < text.size(); ++k) {
    if (text[k] != u'&') continue;
    if (text[k + 1] == u'&') {
      ++k;
      continue;
    }
    char16_t c = text[k + 1];
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
  }
  return 0;
}

// One open level. A level taller than the screen shows a strip with an
// arrow at each end and scrolls its items between them; a level is never
// wider than the screen (long texts end in an ellipsis).
class MenuLevel : public WindowObject {
 public:
  MenuLevel(Tracker& t, HMenu menu) : tracker_(t), menu_(menu) {}
  HMenu GetMenu() const { return menu_; }
  int Count() const { return static_cast<int>(menu_->items.size()); }
  int hot = -1;

  int RowHeight(int k) const {
    return (menu_->items[k].flags & MF_SEPARATOR) ? ScaleForDpi(7) : ScaleForDpi(22);
  }
  static int ArrowHeight() { return ScaleForDpi(14); }
  Size Measure(int maxWidth, int maxHeight) {
    MemorySurface probe(1, 1);
    int w = 0, h = 0;
    for (int k = 0; k < Count(); ++k) {
      const MenuItem& i = menu_->items[k];
      if (!(i.flags & MF_SEPARATOR)) w = std::max(w, probe.GetPainter().GetTextExtent(i.text).cx);
      h += RowHeight(k);
    }
    h += 2 * ScaleForDpi(2);
    scrolls_ = h > maxHeight;
    return {std::min(w + ScaleForDpi(40), maxWidth), std::min(h, maxHeight)};
  }
  bool Scrolls() const { return scrolls_; }
  int First() const { return first_; }

  // The strip of item rows, between the arrows when the level scrolls.
  int ViewTop() const { return ScaleForDpi(2) + (scrolls_ ? ArrowHeight() : 0); }
  int ViewBottom() const {
    Rect c;
    GetClientRect(GetHwnd(), c);
    return c.bottom - ScaleForDpi(2) - (scrolls_ ? ArrowHeight() : 0);
  }
  // -1 on the upper arrow, 1 on the lower one, 0 elsewhere.
  int ArrowAt(Point p) const {
    if (!scrolls_) return 0;
    if (p.y < ViewTop()) return -1;
    if (p.y >= ViewBottom()) return 1;
    return 0;
  }
  // The item under a client point, -1 for none.
  int ItemAt(Point p) const {
    if (ArrowAt(p)) return -1;
    int y = ViewTop();
    for (int k = first_; k < Count() && y < ViewBottom(); ++k) {
      int h = RowHeight(k);
      if (p.y >= y && p.y < y + h) return k;
      y += h;
    }
    return -1;
  }
  Rect ItemRect(int index) const {
    int y = ViewTop();
    for (int k = first_; k < index; ++k) y += RowHeight(k);
    for (int k = index; k < first_; ++k) y -= RowHeight(k);
    Rect c;
    GetClientRect(GetHwnd(), c);
    return {1, y, c.right - 1, y + RowHeight(index)};
  }
  // The largest first item that still fills the strip.
  int LastFirst() const {
    int room = ViewBottom() - ViewTop(), k = Count();
    while (k > 0 && room - RowHeight(k - 1) >= 0) room -= RowHeight(--k);
    return k;
  }
  void ScrollTo(int first) {
    first = std::max(0, std::min(first, LastFirst()));
    if (first != first_) {
      first_ = first;
      InvalidateRect(GetHwnd(), nullptr, false);
    }
  }
  // Rows that fit in the strip at once.
  int PageRows() const {
    int n = 0, y = ViewTop();
    for (int k = first_; k < Count() && y + RowHeight(k) <= ViewBottom(); ++k, ++n) y += RowHeight(k);
    return std::max(1, n);
  }
  void ScrollIntoView(int item) {
    if (item < 0 || !scrolls_) return;
    if (item < first_) return ScrollTo(item);
    auto bottomFrom = [&](int first) {
      int y = ViewTop();
      for (int k = first; k <= item; ++k) y += RowHeight(k);
      return y;
    };
    int f = first_;
    while (f < item && bottomFrom(f) > ViewBottom()) ++f;
    ScrollTo(f);
  }
  LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;

 protected:
  bool OnEraseBackground(Painter&) override { return true; }
  void OnPaint(Painter& p, const Rect&) override {
    Rect c;
    GetClientRect(GetHwnd(), c);
    p.FillRect(c, kMenuBack);
    p.FrameRect(c, kMenuText);
    p.SetBkMode(TRANSPARENT);
    if (scrolls_) {
      p.SetTextColor(first_ > 0 ? kMenuText : kMenuGrey);
      p.DrawText(u"▲", Rect{1, ScaleForDpi(2), c.right - 1, ViewTop()}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      p.SetTextColor(first_ < LastFirst() ? kMenuText : kMenuGrey);
      p.DrawText(u"▼", Rect{1, ViewBottom(), c.right - 1, c.bottom - ScaleForDpi(2)},
                 DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      p.SetClip({1, ViewTop(), c.right - 1, ViewBottom()});
    }
    for (int k = first_; k < Count(); ++k) {
      const MenuItem& i = menu_->items[k];
      Rect r = ItemRect(k);
      if (r.top >= ViewBottom()) break;
      if (i.flags & MF_SEPARATOR) {
        p.Line(r.left + 2, (r.top + r.bottom) / 2, r.right - 3, (r.top + r.bottom) / 2, kMenuGrey);
        continue;
      }
      bool isHot = k == hot && Selectable(i);
      if (isHot) p.FillRect(r, kMenuHot);
      Color text = !Selectable(i) ? kMenuGrey : isHot ? kMenuBack : kMenuText;
      p.SetTextColor(text);
      if (i.flags & MF_CHECKED)
        p.DrawText(u"✓", Rect{r.left, r.top, r.left + ScaleForDpi(20), r.bottom}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      p.DrawText(i.text, Rect{r.left + ScaleForDpi(20), r.top, r.right - ScaleForDpi(16), r.bottom},
                 DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
      if (i.popup)
        p.DrawText(u"▸", Rect{r.right - ScaleForDpi(16), r.top, r.right, r.bottom}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
  }

 private:
  Tracker& tracker_;
  HMenu menu_;
  bool scrolls_ = false;
  int first_ = 0;
};

struct Tracker {
  Hwnd owner = 0;
  std::vector<std::unique_ptr<MenuLevel>> levels;
  bool done = false;
  // The level the last press went to: only a release on that same level
  // chooses, so the release after a tap that opened a submenu never picks
  // an item of the submenu that came up under the finger.
  Hwnd pressedLevel = 0;
  std::uint32_t chosen = 0;

  static int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
  static int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

  bool Open(HMenu menu, int x, int y, std::uint32_t flags, int position) {
    if (owner) SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WParam>(menu), position);
    auto level = std::make_unique<MenuLevel>(*this, menu);
    Size s = level->Measure(ScreenWidth(), ScreenHeight());
    if (flags & TPM_RIGHTALIGN) x -= s.cx;
    else if (flags & TPM_CENTERALIGN) x -= s.cx / 2;
    if (flags & TPM_BOTTOMALIGN) y -= s.cy;
    else if (flags & TPM_VCENTERALIGN) y -= s.cy / 2;
    x = std::max(0, std::min(x, ScreenWidth() - s.cx));
    y = std::max(0, std::min(y, ScreenHeight() - s.cy));
    WndClass wc;
    if (!GetClassInfo(u"BytroveMenu", wc)) RegisterClass(WndClass{u"BytroveMenu", DefWindowProc, nullptr, kNoBrush});
    if (!level->Create(WS_EX_TOPMOST, u"BytroveMenu", u"", WS_POPUP | WS_VISIBLE, {x, y, x + s.cx, y + s.cy}, owner, 0))
      return false;
    levels.push_back(std::move(level));
    return true;
  }

  void CloseFrom(std::size_t depth) {
    while (levels.size() > depth) levels.pop_back();
  }

  // The deepest level and item under a screen point.
  bool Hit(Point screen, std::size_t& depth, int& item, int* arrow = nullptr) {
    for (std::size_t d = levels.size(); d-- > 0;) {
      Rect r;
      GetWindowRect(levels[d]->GetHwnd(), r);
      if (r.Contains(screen)) {
        depth = d;
        Point local{screen.x - r.left, screen.y - r.top};
        item = levels[d]->ItemAt(local);
        if (arrow) *arrow = levels[d]->ArrowAt(local);
        return true;
      }
    }
    return false;
  }

  void SetHot(std::size_t depth, int item) {
    MenuLevel& l = *levels[depth];
    l.ScrollIntoView(item);
    if (l.hot != item) {
      l.hot = item;
      InvalidateRect(l.GetHwnd(), nullptr, false);
    }
  }

  // The next selectable item from `from` in steps of `step`, wrapping; -1
  // when the level has none.
  static int NextSelectable(const MenuLevel& l, int from, int step) {
    int n = l.Count(), k = from;
    for (int tries = 0; tries < n; ++tries) {
      k = ((k + step) % n + n) % n;
      if (Selectable(l.GetMenu()->items[k])) return k;
    }
    return -1;
  }

  // byKey: a submenu opened from the keyboard has its first item lit.
  void Activate(std::size_t depth, int item, bool byKey = false) {
    MenuLevel& l = *levels[depth];
    if (item < 0 || !Selectable(l.GetMenu()->items[item])) return;
    const MenuItem& i = l.GetMenu()->items[item];
    if (i.popup) {
      CloseFrom(depth + 1);
      Rect r;
      GetWindowRect(l.GetHwnd(), r);
      Rect ir = l.ItemRect(item);
      int sw = ScreenWidth();
      // To the right when it fits, else to the left, else against the
      // screen's right edge over the parent.
      Size s = MenuLevel(*this, i.popup).Measure(sw, ScreenHeight());
      int x = r.right - 2;
      if (x + s.cx > sw) x = r.left - s.cx + 2 >= 0 ? r.left - s.cx + 2 : sw - s.cx;
      Open(i.popup, x, r.top + ir.top, TPM_LEFTALIGN, item);
      SetHot(depth + 1, byKey ? NextSelectable(*levels[depth + 1], -1, 1) : -1);
      return;
    }
    chosen = i.id;
    done = true;
  }

  void Mouse(std::uint32_t message, Point screen) {
    std::size_t depth = 0;
    int item = -1, arrow = 0;
    bool inside = Hit(screen, depth, item, &arrow);
    if (message == WM_MOUSEMOVE) {
      if (inside && item >= 0) SetHot(depth, item);
      return;
    }
    if (message == WM_LBUTTONDOWN) {
      if (!inside) {
        done = true;  // a tap outside dismisses
        return;
      }
      CloseFrom(depth + 1);  // a tap on a level closes the levels opened from it
      MenuLevel& l = *levels[depth];
      if (arrow) {
        l.ScrollTo(l.First() + arrow * std::max(1, l.PageRows() - 1));
        pressedLevel = 0;
        return;
      }
      pressedLevel = l.GetHwnd();
      SetHot(depth, item);
      if (item >= 0 && l.GetMenu()->items[item].popup) {
        Activate(depth, item);
        pressedLevel = 0;  // that press is spent on opening
      }
      return;
    }
    // The release that opened the menu is not a choice, nor one on another
    // level than its press.
    Hwnd pressed = pressedLevel;
    pressedLevel = 0;
    if (message == WM_LBUTTONUP && inside && item >= 0 && pressed == levels[depth]->GetHwnd() &&
        !levels[depth]->GetMenu()->items[item].popup)
      Activate(depth, item);
  }

  void Key(std::uint32_t vk) {
    std::size_t depth = levels.size() - 1;
    MenuLevel& l = *levels[depth];
    const auto& items = l.GetMenu()->items;
    switch (vk) {
      case VK_DOWN:
      case VK_UP: {
        // From no item, Down goes to the first and Up to the last.
        int from = l.hot >= 0 ? l.hot : (vk == VK_DOWN ? -1 : l.Count());
        int k = NextSelectable(l, from, vk == VK_DOWN ? 1 : -1);
        if (k >= 0) SetHot(depth, k);
        break;
      }
      case VK_HOME:
      case VK_END: {
        int k = NextSelectable(l, vk == VK_HOME ? -1 : l.Count(), vk == VK_HOME ? 1 : -1);
        if (k >= 0) SetHot(depth, k);
        break;
      }
      case VK_PRIOR:
      case VK_NEXT: {
        int step = vk == VK_NEXT ? 1 : -1;
        int k = l.hot < 0 ? (step > 0 ? -1 : l.Count()) : l.hot;
        for (int n = l.PageRows(); n > 0; --n) {
          int next = k + step;
          while (next >= 0 && next < l.Count() && !Selectable(items[next])) next += step;
          if (next < 0 || next >= l.Count()) break;
          k = next;
        }
        if (k >= 0 && k < l.Count()) SetHot(depth, k);
        break;
      }
      case VK_RETURN:
        if (l.hot >= 0) Activate(depth, l.hot, true);
        break;
      case VK_RIGHT:
        // Right opens a submenu; on a command it does nothing.
        if (l.hot >= 0 && items[l.hot].popup) Activate(depth, l.hot, true);
        break;
      case VK_ESCAPE:
      case VK_LEFT:
        if (depth > 0)
          CloseFrom(depth);
        else if (vk == VK_ESCAPE)
          done = true;
        break;
      default:
        // The underlined letter of an item chooses it.
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
          for (int k = 0; k < l.Count(); ++k)
            if (Selectable(items[k]) && Mnemonic(items[k].text) == vk) {
              SetHot(depth, k);
              Activate(depth, k, true);
              break;
            }
        }
        break;
    }
  }
};

LResult MenuLevel::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
      // Under the grab every pointer event comes to the root level; the
      // message's point (screen) decides which level it is for.
      Point p{XOfLParam(lParam), YOfLParam(lParam)};
      ClientToScreen(GetHwnd(), p);
      tracker_.Mouse(message, p);
      return 0;
    }
    case WM_KEYDOWN:
      tracker_.Key(static_cast<std::uint32_t>(wParam));
      return 0;
    default:
      return WindowObject::HandleMessage(message, wParam, lParam);
  }
}

}  // namespace

std::uint32_t TrackPopupMenu(HMenu menu, std::uint32_t flags, int x, int y, Hwnd owner) {
  if (!menu || menu->items.empty() || !HasDisplay()) return 0;
  Tracker t;
  t.owner = owner;
  if (!t.Open(menu, x, y, flags, 0)) return 0;
  Hwnd root = t.levels[0]->GetHwnd();
  Hwnd previousFocus = GetFocus();
  UpdateWindow(root);
  {
    x11::XLock lock;
    Display* dpy = x11::Dpy();
    XSync(dpy, False);
    XGrabPointer(dpy, root, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(dpy, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(dpy);
  }
  SetFocus(root);
  RunModalLoop(t.done);
  {
    x11::XLock lock;
    Display* dpy = x11::Dpy();
    XUngrabPointer(dpy, CurrentTime);
    XUngrabKeyboard(dpy, CurrentTime);
    XFlush(dpy);
  }
  t.CloseFrom(0);
  if (previousFocus && IsWindow(previousFocus)) SetFocus(previousFocus);
  if (t.chosen && owner && !(flags & TPM_NONOTIFY)) PostMessage(owner, WM_COMMAND, MakeWParam(t.chosen, 0), 0);
  if (flags & TPM_RETURNCMD) return t.chosen;
  return t.chosen ? 1 : 0;
}

}  // namespace plat
