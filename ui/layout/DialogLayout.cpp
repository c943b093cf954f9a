/*
 * Applies an anchor table to a dialog through the CLayoutHost interface. ArrangeDialog walks the
 * table once, sizing or placing each visible control, then sets the scroll bar from the lowest
 * one. CentreDialogGroup shifts the placed controls together. The key and scroll handlers move
 * focus or scroll the children and keep the bar's position in step. The Hwnd overloads at the end
 * wrap the dialog in a CWindowLayoutHost and call these.
 */
#include "ui/layout/DialogLayout.h"

#include "platform/win/Messages.h"

namespace {

bool InTable(const AnchorEntry* table, std::uint32_t id) {
  for (const AnchorEntry* e = table; e->flags != kAnchorEnd; ++e)
    if (e->id == id) return true;
  return false;
}

// A neighbour's rectangle, whether it is shown or not; false when a named
// neighbour does not exist.
bool Neighbour(CLayoutHost& host, std::uint32_t id, plat::Rect& rect, const plat::Rect*& out) {
  out = nullptr;
  // Id 0 leaves out as null, which AnchorBox reads as the dialog's edge.
  if (id == 0) return true;
  bool visible = false;
  if (!host.GetControl(id, rect, visible)) return false;
  // out points into the caller's rect, so that rect must outlive the AnchorBox call.
  out = &rect;
  return true;
}

}  // namespace

bool ArrangeDialog(const AnchorEntry* table, CLayoutHost& host) {
  plat::Size client = host.ClientSize();
  int maxBottom = 0;
  for (const AnchorEntry* e = table; e->flags != kAnchorEnd; ++e) {
    plat::Rect current;
    bool visible = false;
    // Hidden controls and unknown ids are neither moved nor counted toward the scroll range.
    if (!host.GetControl(e->id, current, visible) || !visible) continue;
    plat::Size size{current.Width(), current.Height()};
    plat::Rect placed;
    if (e->flags & kAnchorSize) {
      plat::Size s = ResizeOnly(size, *e);
      placed = {current.left, current.top, current.left + s.cx, current.top + s.cy};
    } else if (e->flags & kAnchorPlace) {
      plat::Rect l, t, r, b;
      const plat::Rect *pl, *pt, *pr, *pb;
      if (!Neighbour(host, e->left, l, pl) || !Neighbour(host, e->top, t, pt) ||
          !Neighbour(host, e->right, r, pr) || !Neighbour(host, e->bottom, b, pb))
        continue;
      placed = PlaceInBox(AnchorBox(client.cx, client.cy, pl, pt, pr, pb), size, e->flags);
    } else {
      continue;
    }
    host.MoveControl(e->id, placed);
    if (placed.bottom > maxBottom) maxBottom = placed.bottom;
  }
  ScrollState bar = ScrollForContent(maxBottom, client.cy);
  host.SetScroll(bar);
  return bar.HasRange();
}

void CentreDialogGroup(std::uint32_t centring, const AnchorEntry* table, CLayoutHost& host) {
  if (!(centring & (kCentreH | kCentreV))) return;
  plat::Rect group;
  bool any = false;
  for (const AnchorEntry* e = table; e->flags != kAnchorEnd; ++e) {
    plat::Rect r;
    bool visible = false;
    if (!host.GetControl(e->id, r, visible)) continue;
    // Every control the host knows, shown or not, widens the group.
    group = any ? plat::UnionRect(group, r) : r;
    any = true;
  }
  if (!any) return;
  plat::Size client = host.ClientSize();
  int dx = 0, dy = 0;
  int freeW = client.cx - group.Width();
  int freeH = client.cy - group.Height();
  // A 240-wide client and a group from 10 to 190 leave 60 free, so dx = 30 - 10 = 20 and the group
  // ends at 30..210. An axis on which the group is wider than the client is left alone.
  if ((centring & kCentreH) && freeW >= 0) dx = freeW / 2 - group.left;
  if ((centring & kCentreV) && freeH >= 0) dy = freeH / 2 - group.top;
  if (dx == 0 && dy == 0) return;
  // A control of several entries moves once.
  for (const AnchorEntry* e = table; e->flags != kAnchorEnd; ++e) {
    if (!(e->flags & kAnchorPlace)) continue;
    bool first = true;
    for (const AnchorEntry* p = table; p != e; ++p)
      if (p->id == e->id && (p->flags & kAnchorPlace)) first = false;
    plat::Rect r;
    bool visible = false;
    if (!first || !host.GetControl(e->id, r, visible)) continue;
    host.MoveControl(e->id, plat::OffsetRect(r, dx, dy));
  }
}

bool HandleNavigationKey(const AnchorEntry* table, const plat::Msg& msg, CLayoutHost& host) {
  if (msg.message != plat::WM_KEYDOWN) return false;
  bool forward;
  if (msg.wParam == plat::VK_TAB || msg.wParam == plat::VK_DOWN)
    forward = true;
  else if (msg.wParam == plat::VK_UP)
    forward = false;
  else
    return false;
  std::uint32_t id = host.MoveFocus(forward);
  // Returns true whenever focus moved, even to a control outside the table.
  if (id == 0) return false;
  ScrollState bar = host.GetScroll();
  plat::Rect r;
  bool visible = false;
  if (InTable(table, id) && bar.HasRange() && host.GetControl(id, r, visible)) {
    int pos = PositionToShow(r, host.ClientSize().cy, bar.pos);
    if (pos != bar.pos) host.SendThumbPosition(pos);
  }
  return true;
}

void HandleVScroll(int code, int thumb, CLayoutHost& host) {
  ScrollState bar = host.GetScroll();
  int pos = bar.pos;
  if (!NextScrollPosition(bar, code, thumb, pos) || pos == bar.pos) return;
  // Children move opposite to the position: scrolling from 10 to 12 offsets them by -2.
  host.OffsetChildren(bar.pos - pos);
  bar.pos = pos;
  host.SetScroll(bar);
}

// Window forms.

#include "platform/win/Window.h"
#include "ui/layout/WindowLayoutHost.h"

bool ArrangeDialog(const AnchorEntry* table, plat::Hwnd dialog) {
  CWindowLayoutHost host(dialog);
  return ArrangeDialog(table, host);
}

void CentreDialogGroup(std::uint32_t centring, const AnchorEntry* table, plat::Hwnd dialog) {
  CWindowLayoutHost host(dialog);
  CentreDialogGroup(centring, table, host);
}

void LayoutDialog(const AnchorEntry* table, std::uint32_t centring, plat::Hwnd dialog) {
  CWindowLayoutHost host(dialog);
  // A second pass runs only when the first set a scroll range, so its placement uses the client
  // size read after the bar was set.
  if (ArrangeDialog(table, host)) ArrangeDialog(table, host);
  CentreDialogGroup(centring, table, host);
}

bool HandleNavigationKey(const AnchorEntry* table, const plat::Msg& msg, plat::Hwnd dialog) {
  // Only key presses meant for the dialog or one of its controls.
  plat::Hwnd h = msg.hwnd;
  while (h && h != dialog) h = plat::GetParent(h);
  if (!h) return false;
  CWindowLayoutHost host(dialog);
  return HandleNavigationKey(table, msg, host);
}

void HandleVScroll(int code, int thumb, plat::Hwnd dialog) {
  CWindowLayoutHost host(dialog);
  HandleVScroll(code, thumb, host);
}
