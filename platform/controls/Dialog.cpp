/*
 * Runs dialogs as windows that own the controls created from a template, either modal with a
 * nested message loop or modeless as a child. DoModal creates the window, shows it, runs
 * RunModalLoop until EndDialog sets ended_, then destroys the window and restores the owner and
 * the previous focus. Focus moves through FocusOrder, which takes the child Controls in window
 * order that want the focus. Dialog-level keys turn into NextFocus calls, soft-key presses or
 * IDOK/IDCANCEL commands. A test hook and a focus-moved hook are process-wide, so they are shared
 * by every dialog.
 */
#include "platform/controls/Dialog.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/controls/Control.h"
#include "platform/win/Automation.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

namespace plat {

namespace {
// One focus-moved callback for every dialog. It is atomic, so setting it and reading it need no
// lock.
std::atomic<void (*)(Hwnd, Hwnd)> g_focusMoved{nullptr};
}  // namespace

namespace {

DialogHook& Hook() {
  static DialogHook hook;
  return hook;
}

std::uint32_t HookMessage() {
  // Registered once per process. A zero id would mean registration failed, which HandleMessage
  // checks for.
  static std::uint32_t id = RegisterWindowMessage(u"BytroveDialogTestHook");
  return id;
}

void RegisterDialogClass() {
  static std::once_flag once;
  // The class is registered only once, even when dialogs are created from several threads. Its
  // background colour equals theme::kWindow.
  std::call_once(once, [] { RegisterClass(WndClass{u"Dialog", DefWindowProc, nullptr, 0x00FFFFFF}); });
}

Rect Scaled(const Rect& r) {
  return {ScaleForDpi(r.left), ScaleForDpi(r.top), ScaleForDpi(r.right), ScaleForDpi(r.bottom)};
}

}  // namespace

void SetDialogHookForTest(DialogHook hook) { Hook() = std::move(hook); }

Dialog::Dialog() = default;

Dialog::~Dialog() {
  // The window is destroyed while the control objects still exist, and only then are the objects
  // released.
  if (GetHwnd()) Destroy();
  owned_.clear();
}

void Dialog::SetTitle(std::u16string_view title) {
  title_ = std::u16string(title);
  if (GetHwnd()) SetWindowText(GetHwnd(), title_);
}

Rect Dialog::DialogArea() {
  Rect r = GetWorkArea();
  r.bottom -= MenuBarHeight();
  return r;
}

bool Dialog::CreateDialogWindow(Hwnd parent, const Rect& rect, std::uint32_t style) {
  // A dialog that already has a window cannot be created again.
  if (GetHwnd() || !HasDisplay()) return false;
  RegisterDialogClass();
  if (!Create(0, u"Dialog", title_, style, rect, parent, 0)) return false;
  for (const DialogItem& item : template_) {
    std::unique_ptr<Control> c = MakeControl(item.kind);
    // A control whose window fails to create is dropped, so GetControl will not find its id.
    if (c && c->CreateControl(GetHwnd(), item.id, Scaled(item.rect), item.style, item.text))
      owned_.push_back(std::move(c));
  }
  // WM_INITDIALOG is sent only after every template control exists, so OnInitDialog can reach
  // them. The return value re-checks the handle in case the handler destroyed the window.
  SendMessage(GetHwnd(), WM_INITDIALOG, 0, 0);
  return GetHwnd() != 0;
}

void Dialog::SetInitialFocus() {
  if (initFocus_ && GetHwnd()) NextFocus(true);
}

int Dialog::DoModal(Hwnd owner) {
  if (GetHwnd()) return -1;
  modal_ = true;
  ended_ = false;
  result_ = -1;
  Hwnd previousFocus = GetFocus();
  if (!CreateDialogWindow(owner, DialogArea(), WS_POPUP)) {
    modal_ = false;
    return -1;
  }
  Hwnd self = GetHwnd();
  // The owner is disabled only if it was enabled, and only then re-enabled, which leaves an owner
  // that was already disabled as it was.
  bool disabledOwner = owner && IsWindowEnabled(owner);
  if (disabledOwner) EnableWindow(owner, false);
  ShowWindow(self, SW_SHOW);
  BringWindowToTop(self);
  // The menu bar is raised above the dialog, so the soft keys stay visible.
  if (menuBar_) BringWindowToTop(menuBar_);
  SetInitialFocus();
  // Shown, the dialog holds the keyboard even when none of its controls took
  // the focus (a page without one): keys reach it rather than its disabled
  // owner, and the title bar names it.
  if (GetActiveWindow() != self) SetFocus(self);
  // Posting the hook message makes the hook run from inside the modal loop, after the dialog is
  // shown.
  if (Hook()) PostMessage(self, HookMessage(), 0, 0);
  bool normal = RunModalLoop(ended_);
  if (disabledOwner) EnableWindow(owner, true);
  if (GetHwnd()) Destroy();
  // The bar's handle is forgotten along with the dialog's window.
  menuBar_ = 0;
  modal_ = false;
  if (previousFocus && IsWindow(previousFocus)) SetFocus(previousFocus);
  // A loop ended by WM_QUIT returns -1 instead of the stored result.
  return normal ? result_ : -1;
}

bool Dialog::EndDialog(int result) {
  if (!GetHwnd()) return false;
  result_ = result;
  // A modal dialog only sets the flag that the loop checks, so the window stays up until the
  // current handler returns. A modeless dialog is hidden, not destroyed.
  if (modal_) {
    ended_ = true;
  } else {
    ShowWindow(GetHwnd(), SW_HIDE);
  }
  return true;
}

bool Dialog::CreateModeless(Hwnd parent, const Rect& rect) {
  modal_ = false;
  return CreateDialogWindow(parent, rect, WS_CHILD);
}

Hwnd Dialog::CreateSoftKeys(const SoftKey& left, const SoftKey& right) {
  if (!GetHwnd()) return 0;
  // A second call replaces the previous menu bar.
  if (menuBar_ && IsWindow(menuBar_)) DestroyWindow(menuBar_);
  menuBar_ = CreateMenuBar(GetHwnd(), left, right);
  return menuBar_;
}

Control* Dialog::GetControl(int id) const {
  // Null for an unknown id, or for a child window that is not a Control.
  return dynamic_cast<Control*>(WindowObjectFromHandle(GetDlgItem(id)));
}

Hwnd Dialog::GetDlgItem(int id) const { return GetHwnd() ? plat::GetDlgItem(GetHwnd(), id) : 0; }

std::vector<Hwnd> Dialog::FocusOrder() const {
  std::vector<Hwnd> out;
  if (!GetHwnd()) return out;
  for (Hwnd h : GetChildWindows(GetHwnd()))
    if (auto* c = dynamic_cast<Control*>(WindowObjectFromHandle(h)); c && c->WantsFocus()) out.push_back(h);
  return out;
}

Hwnd Dialog::NextFocus(bool forward) {
  std::vector<Hwnd> order = FocusOrder();
  if (order.empty()) return 0;
  int n = static_cast<int>(order.size());
  int cur = -1;
  // Walks up from the focused window, so focus inside a child of a control counts as that control.
  for (Hwnd f = GetFocus(); f && cur < 0; f = GetParent(f)) {
    auto it = std::find(order.begin(), order.end(), f);
    if (it != order.end()) cur = static_cast<int>(it - order.begin());
  }
  // Wraps in both directions. For example, with n = 3, forward from 2 goes to 0 and backward from
  // 0 gives (0 + 2) % 3 = 2. With no current control, forward starts at the first one and backward
  // at the last.
  int next = cur < 0 ? (forward ? 0 : n - 1) : (cur + (forward ? 1 : n - 1)) % n;
  SetFocus(order[next]);
  if (auto hook = g_focusMoved.load()) hook(GetHwnd(), order[next]);
  return order[next];
}

void Dialog::SetFocusMovedHook(void (*hook)(Hwnd, Hwnd)) { g_focusMoved = hook; }

LResult Dialog::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      initFocus_ = OnInitDialog();
      return 1;
    case WM_NOTIFY:
      return lParam ? OnNotify(static_cast<int>(wParam), *reinterpret_cast<NmHdr*>(lParam)) : 0;
    case WM_HSCROLL:
      OnHScroll(LowWord(wParam), static_cast<std::int16_t>(HighWord(wParam)), static_cast<Hwnd>(lParam));
      return 0;
    case WM_NEXTDLGCTL:
      // wParam 0 moves the focus forward, and any other value moves it back.
      NextFocus(wParam == 0);
      return 0;
    default:
      if (message == HookMessage() && message != 0) {
        // The hook acts only for a modal dialog.
        if (Hook() && modal_) Hook()(*this);
        return 0;
      }
      return WindowObject::HandleMessage(message, wParam, lParam);
  }
}

// Only a click or a menu command (code 0) is OK or cancel: a control that
// happens to carry id 1 or 2 reports changes with other codes.
bool Dialog::OnCommand(int id, int code, Hwnd) {
  if (code != BN_CLICKED) return false;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

bool Dialog::OnKeyDown(std::uint32_t vk) {
  switch (vk) {
    case VK_TAB:
    case VK_DOWN:
      NextFocus(true);
      return true;
    case VK_UP:
      NextFocus(false);
      return true;
    case VK_F1:
    case VK_F2:
      // Without a menu bar, the soft key goes up to the parent, for example a sheet holding this
      // page.
      if (menuBar_) return PressSoftKey(menuBar_, vk == VK_F1 ? 0 : 1);
      if (Hwnd parent = GetParent(GetHwnd())) SendMessage(parent, WM_KEYDOWN, vk, 1);
      return true;
    case VK_RETURN:
      // Return and Escape become commands with code 0, so OnCommand and its overrides handle them
      // as clicks of IDOK and IDCANCEL.
      SendMessage(GetHwnd(), WM_COMMAND, MakeWParam(IDOK, 0), 0);
      return true;
    case VK_ESCAPE:
      SendMessage(GetHwnd(), WM_COMMAND, MakeWParam(IDCANCEL, 0), 0);
      return true;
    default:
      return false;
  }
}

bool Dialog::OnClose() {
  // Closing the window counts as cancel.
  OnCancel();
  return true;
}

void Dialog::OnPaint(Painter&, const Rect&) {}

bool Dialog::OnEraseBackground(Painter&) { return false; }

}  // namespace plat
