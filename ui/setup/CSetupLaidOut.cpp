/*
 * Lays out the shared keyboard behaviour of the settings pages. TakesFocus picks which child
 * windows count as focus stops, and a short-lived CSetupHost built per key press hands that
 * ordering to HandleNavigationKey. SetupRect turns 96-dpi sizes into screen pixels for a control's
 * first rectangle.
 */
#include "ui/setup/CSetupLaidOut.h"

#include <vector>

#include "platform/controls/Control.h"
#include "platform/win/Automation.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"
#include "ui/controls/CVelCeEdit.h"
#include "ui/layout/WindowLayoutHost.h"

namespace {

// Common controls decide through WantsFocus; the program's edit boxes count only while visible and
// enabled; any other window is skipped.
bool TakesFocus(plat::Hwnd h) {
  plat::WindowObject* o = plat::WindowObjectFromHandle(h);
  if (auto* c = dynamic_cast<plat::Control*>(o)) return c->WantsFocus();
  if (dynamic_cast<CVelCeEdit*>(o)) return plat::IsWindowVisible(h) && plat::IsWindowEnabled(h);
  return false;
}

// The window host, moving the focus only among controls that take it.
class CSetupHost : public CWindowLayoutHost {
 public:
  explicit CSetupHost(plat::Hwnd dialog) : CWindowLayoutHost(dialog), dialog_(dialog) {}
  // Collects the focus stops in GetChildWindows order on every call, so controls shown, hidden or
  // disabled since the last key are taken into account. Returns the new control's id, or 0 when no
  // child takes the focus.
  std::uint32_t MoveFocus(bool forward) override {
    std::vector<plat::Hwnd> order;
    for (plat::Hwnd h : plat::GetChildWindows(dialog_))
      if (TakesFocus(h)) order.push_back(h);
    if (order.empty()) return 0;
    // The focus may sit in a grandchild (for example inside a composite control), so it is walked
    // up to the dialog's direct child before being looked up in the order.
    plat::Hwnd focus = plat::GetFocus();
    while (focus && plat::GetParent(focus) != dialog_) focus = plat::GetParent(focus);
    int n = static_cast<int>(order.size()), at = -1;
    for (int i = 0; i < n; ++i)
      if (order[i] == focus) at = i;
    // Wraps around in both directions. With three stops and the focus on the last one (at 2),
    // forward gives (2+1)%3 = 0 and backward gives (2+2)%3 = 1. With the focus on no stop (at -1),
    // forward starts at 0 and backward at n-1.
    int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    plat::SetFocus(order[next]);
    return static_cast<std::uint32_t>(plat::GetDlgCtrlID(order[next]));
  }

 private:
  plat::Hwnd dialog_;
};

}  // namespace

bool SetupNavigationKey(const AnchorEntry* table, const plat::Msg& msg, plat::Hwnd dialog) {
  // The host only needs the dialog handle, so a new one per key is enough.
  CSetupHost host(dialog);
  return HandleNavigationKey(table, msg, host);
}

// Only the size is scaled; the origin stays at 0,0 because the anchor table places the control
// afterwards.
plat::Rect SetupRect(int width, int height) { return {0, 0, plat::ScaleForDpi(width), plat::ScaleForDpi(height)}; }
