/*
 * Keeps the entries as text and data in items_, the selection as an index in sel_ (CB_ERR for
 * none), and the open popup's handle in dropped_. Insertions and deletions shift sel_ so it stays
 * on its entry. ShowDropDown places a ComboPopup beside the box, hands it focus and capture, runs
 * a modal loop until the popup is done, then applies its choice through UserSelect, the only path
 * that sends CBN_SELCHANGE.
 */
#include "platform/controls/ComboBox.h"

#include <algorithm>

#include "platform/controls/ComboPopup.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

namespace plat {

int ComboBox::AddString(std::u16string_view text) { return InsertString(-1, text); }

int ComboBox::InsertString(int index, std::u16string_view text) {
  // Any index out of range, -1 included, appends.
  if (index < 0 || index > GetCount()) index = GetCount();
  items_.insert(items_.begin() + index, Item{std::u16string(text), 0});
  // sel_ follows its entry: with entry 2 selected, an insert at 1 makes sel_ 3. No selection
  // (CB_ERR, -1) is never at or past a valid index, so it stays none.
  if (sel_ >= index) ++sel_;
  Redraw();
  return index;
}

int ComboBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return CB_ERR;
  items_.erase(items_.begin() + index);
  // Deleting the selected entry clears the selection; later entries shift down. The count left is
  // returned.
  if (sel_ == index) sel_ = CB_ERR;
  else if (sel_ > index) --sel_;
  Redraw();
  return GetCount();
}

void ComboBox::ResetContent() {
  items_.clear();
  sel_ = CB_ERR;
  Redraw();
}

std::u16string ComboBox::GetLBText(int index) const {
  return index >= 0 && index < GetCount() ? items_[index].text : std::u16string();
}

int ComboBox::FindStringExact(std::u16string_view text) const {
  for (int i = 0; i < GetCount(); ++i)
    if (items_[i].text == text) return i;
  return CB_ERR;
}

bool ComboBox::SetItemData(int index, LParam data) {
  if (index < 0 || index >= GetCount()) return false;
  items_[index].data = data;
  return true;
}

LParam ComboBox::GetItemData(int index) const {
  // A bad index returns CB_ERR, which cannot be told apart from data equal to CB_ERR.
  return index >= 0 && index < GetCount() ? items_[index].data : CB_ERR;
}

bool ComboBox::SetCurSel(int index) {
  // -1 is accepted and clears the selection, but returns false; true only for a real entry.
  if (index >= GetCount() || index < -1) return false;
  sel_ = index;
  Redraw();
  return index >= 0;
}

void ComboBox::UserSelect(int index) {
  // Out-of-range indexes and the current selection are ignored, so CBN_SELCHANGE is sent only on a
  // real change.
  if (index < 0 || index >= GetCount() || index == sel_) return;
  sel_ = index;
  Redraw();
  NotifyCommand(CBN_SELCHANGE);
}

bool ComboBox::WantsFocus() const { return CanFocus(); }

int ComboBox::ShowDropDown() {
  // Refuses while already dropped, which also blocks re-entry from inside the modal loop, on an
  // empty list, or before the window exists.
  if (dropped_ || items_.empty() || !GetHwnd()) return CB_ERR;
  Hwnd self = GetHwnd();
  // Sent before the list is measured, so entries added in answer to it are counted.
  NotifyCommand(CBN_DROPDOWN);
  Rect wr;
  GetWindowRect(self, wr);
  // Up to eight rows below the box, else above it; where neither side has
  // room for them, the roomier side takes as many as fit (the list scrolls),
  // so the list never covers the title bar.
  const int rowH = ScaleForDpi(theme::kRowHeight);
  const Rect work = GetWorkArea();
  const int below = work.bottom - wr.bottom, above = wr.top - work.top;
  // With 20-pixel rows and 12 entries, h is 8*20+2 = 162. If below is 100 and above 300 the list
  // goes up at full height; if below is 100 and above 80 it goes down, cut to (100-2)/20 = 4 rows,
  // 82 pixels.
  int h = std::min(GetCount(), 8) * rowH + 2;
  const bool down = h <= below || (h > above && below >= above);
  const int room = down ? below : above;
  if (h > room) h = std::max(1, (room - 2) / rowH) * rowH + 2;
  Rect drop = down ? Rect{wr.left, wr.bottom, wr.right, wr.bottom + h} : Rect{wr.left, wr.top - h, wr.right, wr.top};
  ComboPopup popup(*this);
  if (!popup.Open(drop)) return CB_ERR;
  // Set before the loop so GetDroppedWindow and CloseDropDown work while it runs.
  dropped_ = popup.GetHwnd();
  SetFocus(dropped_);
  SetCapture(dropped_);
  // The loop is handed the popup's done flag, which Close sets.
  RunModalLoop(popup.Done());
  if (GetCapture() == dropped_) ReleaseCapture();
  popup.Destroy();
  dropped_ = 0;
  // self was copied before the loop so a box whose window went away meanwhile sends no focus
  // change or notification.
  if (!IsWindow(self)) return CB_ERR;
  SetFocus(self);
  NotifyCommand(CBN_CLOSEUP);
  int choice = popup.Choice();
  // A CB_ERR or unchanged choice is ignored by UserSelect, but is still returned.
  UserSelect(choice);
  return choice;
}

void ComboBox::CloseDropDown() {
  // Closes with no choice; does nothing when dropped_ does not resolve to a ComboPopup.
  if (auto* p = dynamic_cast<ComboPopup*>(WindowObjectFromHandle(dropped_))) p->Close(CB_ERR);
}

void ComboBox::OnPaint(Painter& p, const Rect&) {
  Rect r = ClientRect();
  p.FillRect(r, IsEnabled() ? theme::kWindow : theme::kFace);
  DrawFrame(p, r, HasFocus());
  int a = r.Height();  // the arrow's square
  Rect arrow{r.right - a, 0, r.right, r.bottom};
  p.FillRect({arrow.left, 1, arrow.right - 1, arrow.bottom - 1}, theme::kFace);
  p.Line(arrow.left, 0, arrow.left, r.bottom, theme::kFrame);
  Color ink = IsEnabled() ? theme::kText : theme::kGrayText;
  int cx = (arrow.left + arrow.right) / 2, cy = r.Height() / 2, s = std::max(2, a / 6);
  // Each row of the arrow is one pixel lower and narrower on both sides, a downward triangle: a
  // 24-pixel box gives s = 4 and five rows.
  for (int i = 0; i <= s; ++i) p.Line(cx - s + i, cy - s / 2 + i, cx + s - i + 1, cy - s / 2 + i, ink);
  p.SetBkMode(TRANSPARENT);
  p.SetTextColor(ink);
  if (sel_ >= 0) {
    Rect text{ScaleForDpi(3), 0, arrow.left - 2, r.bottom};
    // The selected text is shown highlighted only while the box has the focus.
    if (HasFocus()) {
      p.FillRect({2, 2, arrow.left - 1, r.bottom - 2}, theme::kHighlight);
      p.SetTextColor(theme::kHighlightText);
    }
    p.DrawText(items_[sel_].text, text, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

void ComboBox::OnLButtonUp(Point pt, WParam) {
  if (ClientRect().Contains(pt)) ShowDropDown();
}

bool ComboBox::OnKeyDown(std::uint32_t vk) {
  switch (vk) {
    case VK_LEFT:
      // With no selection both Left and Right pick entry 0; at either end the step is ignored by
      // UserSelect.
      UserSelect(sel_ <= 0 ? 0 : sel_ - 1);
      return true;
    case VK_RIGHT:
      UserSelect(sel_ + 1 < GetCount() ? sel_ + 1 : sel_);
      return true;
    case VK_RETURN:
      ShowDropDown();
      return true;
    default:
      return Control::OnKeyDown(vk);
  }
}

}  // namespace plat
