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

class MenuLevel : public WindowObject {
 public:
  MenuLevel(Tracker& t, HMenu menu) : tracker_(t), menu_(menu) {}
  HMenu GetMenu() const { return menu_; }
  int hot = -1;

  int RowHeight(const MenuItem& i) const { return (i.flags & MF_SEPARATOR) ? ScaleForDpi(7) : ScaleForDpi(22); }
  Size Measure() {
    MemorySurface probe(1, 1);
    int w = 0, h = ScaleForDpi(2);
    for (const MenuItem& i : menu_->items) {
      if (!(i.flags & MF_SEPARATOR)) w = std::max(w, probe.GetPainter().GetTextExtent(i.text).cx);
      h += RowHeight(i);
    }
    return {w + ScaleForDpi(40), h + ScaleForDpi(2)};
  }
  // The item under a client point, -1 for none.
  int ItemAt(Point p) const {
    int y = ScaleForDpi(2);
    for (std::size_t k = 0; k < menu_->items.size(); ++k) {
      int h = RowHeight(menu_->items[k]);
      if (p.y >= y && p.y < y + h) return static_cast<int>(k);
      y += h;
    }
    return -1;
  }
  Rect ItemRect(int index) const {
    int y = ScaleForDpi(2);
    for (int k = 0; k < index; ++k) y += RowHeight(menu_->items[k]);
    Rect c;
    GetClientRect(GetHwnd(), c);
    return {1, y, c.right - 1, y + RowHeight(menu_->items[index])};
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
    for (std::size_t k = 0; k < menu_->items.size(); ++k) {
      const MenuItem& i = menu_->items[k];
      Rect r = ItemRect(static_cast<int>(k));
      if (i.flags & MF_SEPARATOR) {
        p.Line(r.left + 2, (r.top + r.bottom) / 2, r.right - 3, (r.top + r.bottom) / 2, kMenuGrey);
        continue;
      }
      bool isHot = static_cast<int>(k) == hot && Selectable(i);
      if (isHot) p.FillRect(r, kMenuHot);
      Color text = !Selectable(i) ? kMenuGrey : isHot ? kMenuBack : kMenuText;
      p.SetTextColor(text);
      if (i.flags & MF_CHECKED)
        p.DrawText(u"✓", Rect{r.left, r.top, r.left + ScaleForDpi(20), r.bottom}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      p.DrawText(i.text, Rect{r.left + ScaleForDpi(20), r.top, r.right - ScaleForDpi(16), r.bottom},
                 DT_SINGLELINE | DT_VCENTER);
      if (i.popup)
        p.DrawText(u"▸", Rect{r.right - ScaleForDpi(16), r.top, r.right, r.bottom}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
  }

 private:
  Tracker& tracker_;
  HMenu menu_;
};

struct Tracker {
  Hwnd owner = 0;
  std::vector<std::unique_ptr<MenuLevel>> levels;
  bool done = false;
  bool pressedInside = false;
  std::uint32_t chosen = 0;

  bool Open(HMenu menu, int x, int y, std::uint32_t flags, int position) {
    if (owner) SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WParam>(menu), position);
    auto level = std::make_unique<MenuLevel>(*this, menu);
    Size s = level->Measure();
    if (flags & TPM_RIGHTALIGN) x -= s.cx;
    else if (flags & TPM_CENTERALIGN) x -= s.cx / 2;
    if (flags & TPM_BOTTOMALIGN) y -= s.cy;
    else if (flags & TPM_VCENTERALIGN) y -= s.cy / 2;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    x = std::max(0, std::min(x, sw - s.cx));
    y = std::max(0, std::min(y, sh - s.cy));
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
  bool Hit(Point screen, std::size_t& depth, int& item) {
    for (std::size_t d = levels.size(); d-- > 0;) {
      Rect r;
      GetWindowRect(levels[d]->GetHwnd(), r);
      if (r.Contains(screen)) {
        depth = d;
        item = levels[d]->ItemAt({screen.x - r.left, screen.y - r.top});
        return true;
      }
    }
    return false;
  }

  void SetHot(std::size_t depth, int item) {
    MenuLevel& l = *levels[depth];
    if (l.hot != item) {
      l.hot = item;
      InvalidateRect(l.GetHwnd(), nullptr, false);
    }
  }

  void Activate(std::size_t depth, int item) {
    MenuLevel& l = *levels[depth];
    if (item < 0 || !Selectable(l.GetMenu()->items[item])) return;
    const MenuItem& i = l.GetMenu()->items[item];
    if (i.popup) {
      CloseFrom(depth + 1);
      Rect r;
      GetWindowRect(l.GetHwnd(), r);
      Rect ir = l.ItemRect(item);
      int sw = GetSystemMetrics(SM_CXSCREEN);
      // To the right when it fits, else over the parent's left side.
      Size s = MenuLevel(*this, i.popup).Measure();
      int x = r.right + s.cx <= sw ? r.right - 2 : r.left - s.cx + 2;
      Open(i.popup, x, r.top + ir.top, TPM_LEFTALIGN, item);
      SetHot(depth + 1, -1);
      return;
    }
    chosen = i.id;
    done = true;
  }

  void Mouse(std::uint32_t message, Point screen) {
    std::size_t depth = 0;
    int item = -1;
    bool inside = Hit(screen, depth, item);
    if (message == WM_MOUSEMOVE) {
      if (inside) SetHot(depth, item);
      return;
    }
    if (message == WM_LBUTTONDOWN) {
      if (!inside) {
        done = true;  // a tap outside dismisses
        return;
      }
      pressedInside = true;
      SetHot(depth, item);
      if (item >= 0 && levels[depth]->GetMenu()->items[item].popup) Activate(depth, item);
      return;
    }
    // The release that opened the menu is not a choice.
    if (message == WM_LBUTTONUP && inside && pressedInside && item >= 0 &&
        !levels[depth]->GetMenu()->items[item].popup)
      Activate(depth, item);
  }

  void Key(std::uint32_t vk) {
    std::size_t depth = levels.size() - 1;
    MenuLevel& l = *levels[depth];
    int n = static_cast<int>(l.GetMenu()->items.size());
    if (vk == VK_UP || vk == VK_DOWN) {
      int step = vk == VK_DOWN ? 1 : -1;
      int k = l.hot;
      for (int tries = 0; tries < n; ++tries) {
        k = (k + step + n) % n;
        if (k < 0) k = n - 1;
        if (Selectable(l.GetMenu()->items[k])) break;
      }
      SetHot(depth, k);
    } else if (vk == VK_RETURN || vk == VK_RIGHT) {
      if (l.hot >= 0) Activate(depth, l.hot);
    } else if (vk == VK_ESCAPE || vk == VK_LEFT) {
      if (depth > 0)
        CloseFrom(depth);
      else if (vk == VK_ESCAPE)
        done = true;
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
