/*
 * Keeps the tab labels in a vector and the selected index in sel_, and lays the tabs out as equal
 * slices of a strip along the bottom of the client area. Item edits shift sel_ so the same tab
 * stays selected wherever it still exists. GetItemRect gives the geometry that HitTest and OnPaint
 * both use. Taps and Left/Right go through UserSelect, the one path that asks the parent and
 * notifies it, while SetCurSel changes sel_ quietly.
 */
#include "platform/controls/TabControl.h"

#include <algorithm>

#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"

namespace plat {

// 22 units scaled by the screen's dpi; GetItemRect and OnPaint both measure the strip up from the
// bottom edge with it.
int TabControl::StripHeight() { return ScaleForDpi(22); }

int TabControl::InsertItem(int index, std::u16string_view text) {
  if (index < 0) return -1;
  // A negative index fails; any index past the end is clamped, so the tab is appended.
  index = std::min(index, GetItemCount());
  tabs_.insert(tabs_.begin() + index, std::u16string(text));
  // The first tab inserted becomes selected. A tab inserted at or before the selection pushes sel_
  // up by one so the same tab stays selected: sel_ 1 with an insert at 0 becomes 2.
  if (sel_ < 0) sel_ = 0;
  else if (sel_ >= index && GetItemCount() > 1) ++sel_;
  Redraw();
  return index;
}

bool TabControl::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  tabs_.erase(tabs_.begin() + index);
  // A tab removed before the selection shifts sel_ down. Removing the selected tab keeps its
  // index, so the next tab takes over; if it was the last tab, the new last one does. With no tabs
  // left, sel_ reaches -1.
  if (sel_ > index || sel_ >= GetItemCount()) --sel_;
  if (sel_ < 0 && !tabs_.empty()) sel_ = 0;
  Redraw();
  return true;
}

bool TabControl::DeleteAllItems() {
  tabs_.clear();
  sel_ = -1;
  Redraw();
  return true;
}

std::u16string TabControl::GetItemText(int index) const {
  return index >= 0 && index < GetItemCount() ? tabs_[index] : std::u16string();
}

bool TabControl::SetItemText(int index, std::u16string_view text) {
  if (index < 0 || index >= GetItemCount()) return false;
  tabs_[index] = std::u16string(text);
  Redraw();
  return true;
}

int TabControl::SetCurSel(int index) {
  if (index < 0 || index >= GetItemCount()) return -1;
  int old = sel_;
  sel_ = index;
  Redraw();
  return old;
}

// Tabs share the strip's width evenly; each is at least as wide as its text
// would need were the strip wide enough, which the phone's few pages allow.
bool TabControl::GetItemRect(int index, Rect& out) const {
  if (index < 0 || index >= GetItemCount()) return false;
  Rect r = ClientRect();
  int n = GetItemCount();
  // Example: a width of 100 with 3 tabs gives w 33 and slices 0-33, 33-66 and 66-100, so the last
  // tab takes the remainder.
  int w = r.Width() / n;
  out = {index * w, r.bottom - StripHeight(), index == n - 1 ? r.right : (index + 1) * w, r.bottom};
  return true;
}

int TabControl::HitTest(Point client) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    Rect r;
    if (GetItemRect(i, r) && r.Contains(client)) return i;
  }
  return -1;
}

void TabControl::UserSelect(int index) {
  // An invalid index, such as HitTest's -1 for a tap off the tabs, does nothing and sends nothing;
  // so does the current tab.
  if (index < 0 || index >= GetItemCount() || index == sel_) return;
  NmHdr hdr;
  // One header serves both notifications; a nonzero answer to TCN_SELCHANGING leaves sel_
  // untouched.
  if (NotifyParent(hdr, TCN_SELCHANGING) != 0) return;
  sel_ = index;
  Redraw();
  NotifyParent(hdr, TCN_SELCHANGE);
}

void TabControl::OnPaint(Painter& p, const Rect&) {
  Rect r = ClientRect();
  p.FillRect(r, theme::kFace);
  p.SetBkMode(TRANSPARENT);
  int top = r.bottom - StripHeight();
  p.Line(0, top, r.right, top, theme::kFrame);
  for (int i = 0; i < GetItemCount(); ++i) {
    Rect t;
    GetItemRect(i, t);
    bool sel = i == sel_;
    if (sel) {
      // The selected tab is filled with the window colour and framed on three sides, with its top
      // left open to the page above; the other tabs get only a short divider on their right edge.
      p.FillRect({t.left, t.top, t.right, t.bottom - 1}, theme::kWindow);
      p.Line(t.left, t.top, t.left, t.bottom - 1, theme::kFrame);
      p.Line(t.right - 1, t.top, t.right - 1, t.bottom - 1, theme::kFrame);
      p.Line(t.left, t.bottom - 1, t.right, t.bottom - 1, theme::kFrame);
    } else {
      p.Line(t.right - 1, t.top + 3, t.right - 1, t.bottom - 3, theme::kFrame);
    }
    p.SetTextColor(IsEnabled() ? theme::kText : theme::kGrayText);
    Font f = p.GetFont();
    // The selected label is bold (700) and the others normal (400), starting from whatever font
    // the painter holds.
    f.weight = sel ? 700 : 400;
    p.SelectFont(f);
    p.DrawText(tabs_[i], Rect{t.left + 2, t.top, t.right - 2, t.bottom},
               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

void TabControl::OnLButtonDown(Point pt, WParam) { UserSelect(HitTest(pt)); }

bool TabControl::OnKeyDown(std::uint32_t vk) {
  // The comma expression runs UserSelect and then returns true; at the first or last tab the key
  // falls through to Control.
  if (vk == VK_LEFT && sel_ > 0) return UserSelect(sel_ - 1), true;
  if (vk == VK_RIGHT && sel_ + 1 < GetItemCount()) return UserSelect(sel_ + 1), true;
  return Control::OnKeyDown(vk);
}

}  // namespace plat
