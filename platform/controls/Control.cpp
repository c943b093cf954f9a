/*
 * Base of the controls: registers their window classes once, creates each as a child window, and
 * supplies the shared behaviour. HandleMessage gives focus on a tap and repaints after text or
 * enable changes before the window's own handling; NotifyCommand and NotifyParent send WM_COMMAND
 * and WM_NOTIFY to the parent, and ForwardKey passes navigation keys up. Subclasses provide
 * ClassName, painting and key handling, and call Redraw, which skips work while the whole control
 * already waits for a repaint.
 */
#include "platform/controls/Control.h"

#include <mutex>

#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace plat {

namespace {

// Controls paint their whole area, so their classes erase nothing.
void RegisterControlClasses() {
  static std::once_flag once;
  // call_once registers the list a single time even when controls are first created from several
  // threads.
  std::call_once(once, [] {
    for (std::u16string_view name : {u"STATIC", u"BUTTON", u"EDIT", u"LISTBOX", u"COMBOBOX", u"SysListView32",
                                     u"SysTreeView32", u"SysDateTimePick32", u"msctls_trackbar32",
                                     u"SysTabControl32", u"ComboLBox"})
      RegisterClass(WndClass{std::u16string(name), DefWindowProc, nullptr, kNoBrush});
  });
}

}  // namespace

bool Control::CreateControl(Hwnd parent, int id, const Rect& rect, std::uint32_t style, std::u16string_view text) {
  // No parent or no display fails before any class is registered.
  if (!parent || !HasDisplay()) return false;
  RegisterControlClasses();
  // WS_CHILD is always added, and id becomes the control ID that GetId reads back.
  return Create(0, ClassName(), text, style | WS_CHILD, rect, parent, static_cast<std::uint32_t>(id));
}

int Control::GetId() const { return GetDlgCtrlID(GetHwnd()); }
Hwnd Control::GetParentWindow() const { return GetParent(GetHwnd()); }
std::uint32_t Control::GetStyle() const { return static_cast<std::uint32_t>(GetWindowLong(GetHwnd(), GWL_STYLE)); }
std::u16string Control::GetText() const { return GetWindowText(GetHwnd()); }
bool Control::SetText(std::u16string_view text) { return SetWindowText(GetHwnd(), text); }
bool Control::IsEnabled() const { return IsWindowEnabled(GetHwnd()); }
bool Control::HasFocus() const { return GetHwnd() && GetFocus() == GetHwnd(); }
bool Control::CanFocus() const { return GetHwnd() && IsWindowEnabled(GetHwnd()) && IsWindowVisible(GetHwnd()); }
// The base needs WS_TABSTOP; Button, CheckBox and ComboBox drop that condition.
bool Control::WantsFocus() const { return CanFocus() && (GetStyle() & WS_TABSTOP); }

LResult Control::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // Focus moves only when FocusOnTap allows it, then the press still goes on to the base.
      if (FocusOnTap() && IsEnabled() && !HasFocus()) SetFocus(GetHwnd());
      break;
    case WM_SETTEXT: {
      // The base stores the text first so the repaint shows the new text; its result is returned.
      LResult r = WindowObject::HandleMessage(message, wParam, lParam);
      Redraw();
      return r;
    }
    case WM_ENABLE:
      Redraw();
      break;
    default:
      break;
  }
  return WindowObject::HandleMessage(message, wParam, lParam);
}

void Control::NotifyCommand(int code) {
  Hwnd parent = GetParentWindow();
  // The control ID and code are packed into WParam, and the control's handle goes in LParam.
  if (parent) SendMessage(parent, WM_COMMAND, MakeWParam(GetId(), code), static_cast<LParam>(GetHwnd()));
}

LResult Control::NotifyParent(NmHdr& hdr, std::uint32_t code) {
  hdr.hwndFrom = GetHwnd();
  // The header is filled even without a parent, in which case 0 is returned.
  hdr.idFrom = static_cast<std::uintptr_t>(GetId());
  hdr.code = code;
  Hwnd parent = GetParentWindow();
  if (!parent) return 0;
  return SendMessage(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LParam>(&hdr));
}

bool Control::ForwardKey(std::uint32_t vk) {
  switch (vk) {
    case VK_TAB:
    case VK_UP:
    case VK_DOWN:
    case VK_F1:
    case VK_F2:
    case VK_RETURN:
    case VK_ESCAPE:
      break;
    default:
      // Other keys return false and stay with the caller.
      return false;
  }
  Hwnd parent = GetParentWindow();
  if (!parent) return false;
  SendMessage(parent, WM_KEYDOWN, vk, 1);
  return true;
}

bool Control::OnKeyDown(std::uint32_t vk) { return ForwardKey(vk); }

void Control::Redraw() {
  const Hwnd self = GetHwnd();
  if (!self) return;
  // A control changed many times before it paints (a list filled row by
  // row) wakes its thread once: while all of it waits for a repaint, there
  // is nothing to add.
  Rect pending;
  // When the pending area joined with the client area equals the pending area, the whole control
  // already waits, so nothing is invalidated; a partial area is widened to the whole client.
  if (GetUpdateRect(self, pending) && UnionRect(pending, ClientRect()) == pending) return;
  InvalidateRect(self, nullptr, false);
}

Rect Control::ClientRect() const {
  Rect r;
  GetClientRect(GetHwnd(), r);
  return r;
}

void Control::DrawFrame(Painter& p, const Rect& r, bool focused) {
  p.FrameRect(r, focused ? theme::kHighlight : theme::kFrame);
}

}  // namespace plat
