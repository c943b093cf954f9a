/*
 * Creates a two-key soft bar as a popup window along the bottom of the screen. MenuBarWindow draws
 * each key's text in one half and turns a release inside the bar into Press. Press opens the key's
 * popup above the bar through TrackPopupMenu, or else posts the key's command to the owner. The
 * bar owns the popup menus and deletes itself on its final message. PressSoftKey and SetSoftKey
 * reach it through the window handle.
 */
#include "platform/win/MenuBar.h"

#include <memory>

#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"

namespace plat {
namespace {

// Also used as the class background.
constexpr Color kBar = Rgb(0x10, 0x3C, 0x8C);

class MenuBarWindow : public WindowObject {
 public:
  MenuBarWindow(Hwnd owner, const SoftKey& l, const SoftKey& r) : owner_(owner), keys_{l, r} {}
  ~MenuBarWindow() override {
    for (SoftKey& k : keys_) DestroyMenu(k.popup);
  }
  void Set(int key, const SoftKey& v) {
    // Reassigning the same popup keeps it; a different one destroys the old menu, since the bar
    // owns it.
    if (keys_[key].popup != v.popup) DestroyMenu(keys_[key].popup);
    keys_[key] = v;
    InvalidateRect(GetHwnd(), nullptr, false);
  }
  void Press(int key) {
    const SoftKey& k = keys_[key];
    if (k.popup) {
      Rect r;
      GetWindowRect(GetHwnd(), r);
      // The left key anchors the menu at the bar's left edge and the right key at its right edge.
      // Bottom alignment at r.top makes the menu open above the bar.
      int x = key == 0 ? r.left : r.right;
      TrackPopupMenu(k.popup, TPM_BOTTOMALIGN | (key == 0 ? TPM_LEFTALIGN : TPM_RIGHTALIGN), x, r.top, owner_);
    } else if (k.command) {
      // Posted, not sent, so the command runs after Press returns; a popup takes precedence, and a
      // key with neither does nothing.
      PostMessage(owner_, WM_COMMAND, MakeWParam(static_cast<int>(k.command), 0), 0);
    }
  }

 protected:
  // Skipping the erase is fine because OnPaint fills the whole client area.
  bool OnEraseBackground(Painter&) override { return true; }
  void OnPaint(Painter& p, const Rect&) override {
    Rect c;
    GetClientRect(GetHwnd(), c);
    p.FillRect(c, kBar);
    p.SetBkMode(TRANSPARENT);
    p.SetTextColor(Rgb(255, 255, 255));
    // For example, a width of 480 gives two halves of 240.
    int half = c.right / 2;
    p.DrawText(keys_[0].text, Rect{0, 0, half, c.bottom}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    p.DrawText(keys_[1].text, Rect{half, 0, c.right, c.bottom}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    p.Line(half, ScaleForDpi(4), half, c.bottom - ScaleForDpi(5), Rgb(0x80, 0xA0, 0xD0));
  }
  void OnLButtonUp(Point pt, WParam) override {
    Rect c;
    GetClientRect(GetHwnd(), c);
    // Only a release inside the bar acts; x left of the middle is key 0.
    if (c.Contains(pt)) Press(pt.x < c.right / 2 ? 0 : 1);
  }
  // Ties the object's lifetime to its window.
  void OnFinalMessage() override { delete this; }

 private:
  Hwnd owner_;
  SoftKey keys_[2];
};

MenuBarWindow* BarOf(Hwnd bar) {
  // Any handle that is not a bar yields null, so the callers return false.
  return dynamic_cast<MenuBarWindow*>(WindowObjectFromHandle(bar));
}

}  // namespace

int MenuBarHeight() { return ScaleForDpi(26); }

Hwnd CreateMenuBar(Hwnd owner, const SoftKey& left, const SoftKey& right) {
  if (!IsWindow(owner)) return 0;
  WndClass wc;
  // The class is registered once and reused by later bars.
  if (!GetClassInfo(u"menu_worker", wc)) RegisterClass(WndClass{u"menu_worker", DefWindowProc, nullptr, kBar});
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  auto* bar = new MenuBarWindow(owner, left, right);
  // Spans the full screen width in the last MenuBarHeight() rows.
  if (!bar->Create(0, u"menu_worker", u"", WS_POPUP | WS_VISIBLE, {0, h - MenuBarHeight(), w, h}, owner, 0)) {
    delete bar;
    return 0;
  }
  return bar->GetHwnd();
}

bool PressSoftKey(Hwnd bar, int key) {
  MenuBarWindow* b = BarOf(bar);
  // Only keys 0 and 1 exist.
  if (!b || key < 0 || key > 1) return false;
  b->Press(key);
  return true;
}

bool SetSoftKey(Hwnd bar, int key, const SoftKey& value) {
  MenuBarWindow* b = BarOf(bar);
  if (!b || key < 0 || key > 1) return false;
  b->Set(key, value);
  return true;
}

}  // namespace plat
