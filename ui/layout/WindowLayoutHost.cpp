/*
 * Implements CLayoutHost over a real dialog window. Controls are found by dialog id, and their
 * rectangles are converted from screen to the dialog's client coordinates. Client size and scroll
 * state are delegated to the DialogScroll functions. The focus is moved through the dialog's
 * visible, enabled child windows that have an id.
 */
#include "ui/layout/WindowLayoutHost.h"

#include <vector>

#include "platform/win/Automation.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "ui/layout/DialogScroll.h"

namespace {

// The child's rectangle in its parent's client coordinates.
bool ChildRect(plat::Hwnd parent, plat::Hwnd child, plat::Rect& out) {
  // Fails when the window rectangle or either corner's conversion fails, and leaves out unchanged
  // in that case.
  plat::Rect r;
  if (!plat::GetWindowRect(child, r)) return false;
  plat::Point tl{r.left, r.top}, br{r.right, r.bottom};
  if (!plat::ScreenToClient(parent, tl) || !plat::ScreenToClient(parent, br)) return false;
  out = {tl.x, tl.y, br.x, br.y};
  return true;
}

bool Shown(plat::Hwnd h) { return (plat::GetWindowLong(h, plat::GWL_STYLE) & plat::WS_VISIBLE) != 0; }

}  // namespace

plat::Size CWindowLayoutHost::ClientSize() { return DialogClientSize(dialog_); }

bool CWindowLayoutHost::GetControl(std::uint32_t id, plat::Rect& rect, bool& visible) {
  plat::Hwnd h = plat::GetDlgItem(dialog_, static_cast<int>(id));
  if (!h || !ChildRect(dialog_, h, rect)) return false;
  // The control's own visibility: a dialog being initialised is not shown yet.
  visible = Shown(h);
  return true;
}

// A missing control is ignored. SWP_NOZORDER makes HWND_TOP have no effect, which keeps the Z
// order that MoveFocus reads as tab order.
void CWindowLayoutHost::MoveControl(std::uint32_t id, const plat::Rect& rect) {
  plat::Hwnd h = plat::GetDlgItem(dialog_, static_cast<int>(id));
  if (h)
    plat::SetWindowPos(h, plat::HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(),
                       plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
}

ScrollState CWindowLayoutHost::GetScroll() { return GetDialogScroll(dialog_); }

void CWindowLayoutHost::SetScroll(const ScrollState& state) { SetDialogScroll(dialog_, state); }

// The bar window is skipped so it stays in its strip while the content scrolls. Sizes are kept as
// they are.
void CWindowLayoutHost::OffsetChildren(int dy) {
  for (plat::Hwnd h : plat::GetChildWindows(dialog_)) {
    plat::Rect r;
    if (!IsDialogScrollBar(h) && ChildRect(dialog_, h, r))
      plat::SetWindowPos(h, plat::HWND_TOP, r.left, r.top + dy, 0, 0,
                         plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
  }
}

// Only shown, enabled children with a nonzero id can take the focus.
std::uint32_t CWindowLayoutHost::MoveFocus(bool forward) {
  // Tab order is creation order, which is the children's stacking order.
  std::vector<plat::Hwnd> order;
  for (plat::Hwnd h : plat::GetChildWindows(dialog_))
    if (Shown(h) && plat::IsWindowEnabled(h) && plat::GetDlgCtrlID(h) != 0) order.push_back(h);
  if (order.empty()) return 0;
  plat::Hwnd focus = plat::GetFocus();
  // The focus may sit in a child of a control.
  while (focus && plat::GetParent(focus) != dialog_) focus = plat::GetParent(focus);
  int n = static_cast<int>(order.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (order[i] == focus) at = i;
  // Wraps around. With n 4: forward from index 3 gives (3+1)%4 = 0, and backward from 0 gives
  // (0+3)%4 = 3. When the focus is not among the candidates, forward starts at the first and
  // backward at the last.
  int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
  plat::SetFocus(order[next]);
  return static_cast<std::uint32_t>(plat::GetDlgCtrlID(order[next]));
}

// Unlike the bar window, this passes no control handle in lParam.
void CWindowLayoutHost::SendThumbPosition(int pos) {
  plat::SendMessage(dialog_, kMsgVScroll, plat::MakeWParam(kSbThumbPosition, pos), 0);
}
