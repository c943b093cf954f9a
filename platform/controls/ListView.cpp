/*
 * Keeps columns and rows in vectors, each row holding its cells, its data and a bit set of
 * LVIS_SELECTED and LVIS_FOCUSED. top_ and scrollX_ hold the scroll position in rows and in
 * pixels. The row area and the scroll bars are not stored; each call recomputes them from the
 * client size, the header and the content. Every state change passes through ChangeState, which
 * keeps one focused row, mirrors it in focus_ and sends the change notifications. SetItemState is
 * the path from code, and SelectOnly the path from taps and keys.
 */
#include "platform/controls/ListView.h"

#include <algorithm>

#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"

namespace plat {

// LVS_NOCOLUMNHEADER takes the header out of every layout sum by making its height 0.
int ListView::HeaderHeight() const { return (GetStyle() & LVS_NOCOLUMNHEADER) ? 0 : ScaleForDpi(theme::kRowHeight + 2); }
int ListView::RowHeight() const { return ScaleForDpi(theme::kRowHeight); }
int ListView::GetCountPerPage() const { return std::max(1, RowArea().Height() / RowHeight()); }

int ListView::ContentWidth() const {
  int w = 0;
  for (const Column& c : columns_) w += c.width;
  return w;
}

// A bar takes room from the other direction, so each is decided knowing
// whether the other is shown.
ListView::BarsShown ListView::Bars() const {
  Rect r = ClientRect();
  int t = ScrollBarThickness();
  int width = r.Width() - 2, height = r.Height() - 2 - HeaderHeight();
  BarsShown b;
  // Two passes are needed because each test depends on the other's answer. Example: bar thickness
  // 10, width 100, content 95 and more rows than fit. The first pass finds no horizontal bar but a
  // vertical one. The second then finds 95 > 90 and shows the horizontal bar too, and redoes the
  // vertical test on the shorter height.
  for (int pass = 0; pass < 2; ++pass) {
    b.horizontal = ContentWidth() > width - (b.vertical ? t : 0);
    b.vertical = GetItemCount() * RowHeight() > height - (b.horizontal ? t : 0);
  }
  return b;
}

Rect ListView::RowArea() const {
  Rect r = ClientRect();
  BarsShown b = Bars();
  int t = ScrollBarThickness();
  // The max calls keep the area empty rather than inverted when the control is smaller than its
  // frame, header and bars.
  return {1, 1 + HeaderHeight(), std::max(1, r.right - 1 - (b.vertical ? t : 0)),
          std::max(1 + HeaderHeight(), r.bottom - 1 - (b.horizontal ? t : 0))};
}

Rect ListView::VScrollRect() const {
  if (!Bars().vertical) return {};
  Rect a = RowArea();
  // The vertical track runs from just under the top frame, so it lies beside the header as well as
  // the rows.
  return {a.right, 1, a.right + ScrollBarThickness(), a.bottom};
}

Rect ListView::HScrollRect() const {
  if (!Bars().horizontal) return {};
  Rect a = RowArea();
  return {1, a.bottom, a.right, a.bottom + ScrollBarThickness()};
}

// The vertical model counts in rows, with a page of the whole rows that fit. The horizontal one
// counts in pixels of column width.
ScrollModel ListView::VModel() const { return {0, GetItemCount(), RowArea().Height() / RowHeight(), top_}; }
ScrollModel ListView::HModel() const { return {0, ContentWidth(), RowArea().Width(), scrollX_}; }

int ListView::Scroll(int dx, int rows) {
  int before = top_;
  // Both moves are clamped to their models, so the returned count is the scroll that actually
  // happened, 0 at an end.
  top_ = VModel().Clamp(top_ + rows);
  scrollX_ = HModel().Clamp(scrollX_ + dx);
  Redraw();
  return top_ - before;
}
bool ListView::WantsFocus() const { return CanFocus(); }

int ListView::InsertColumn(int index, std::u16string_view text, int width, int format) {
  if (index < 0) return -1;
  index = std::min(index, GetColumnCount());
  columns_.insert(columns_.begin() + index, Column{std::u16string(text), width, format});
  // Only rows with a cell at or past index shift; shorter rows already read the new column as
  // empty.
  for (Row& r : rows_)
    if (static_cast<int>(r.cells.size()) > index) r.cells.insert(r.cells.begin() + index, std::u16string());
  Redraw();
  return index;
}

bool ListView::DeleteColumn(int index) {
  if (index < 0 || index >= GetColumnCount()) return false;
  columns_.erase(columns_.begin() + index);
  for (Row& r : rows_)
    if (static_cast<int>(r.cells.size()) > index) r.cells.erase(r.cells.begin() + index);
  Redraw();
  return true;
}

int ListView::GetColumnWidth(int index) const {
  return index >= 0 && index < GetColumnCount() ? columns_[index].width : 0;
}

bool ListView::SetColumnWidth(int index, int width) {
  if (index < 0 || index >= GetColumnCount()) return false;
  columns_[index].width = width;
  Redraw();
  return true;
}

void ListView::SetExtendedStyle(std::uint32_t exStyle) {
  exStyle_ = exStyle;
  Redraw();
}

int ListView::InsertItem(int index, std::u16string_view text, LParam data) {
  if (index < 0) return -1;
  index = std::min(index, GetItemCount());
  Row row;
  row.cells.reserve(std::max<std::size_t>(1, columns_.size()));  // the other cells follow one by one
  row.cells.emplace_back(text);
  row.data = data;
  rows_.insert(rows_.begin() + index, std::move(row));
  // The focused row moves down with the rows after it; -1 stays -1.
  if (focus_ >= index) ++focus_;
  Redraw();
  return index;
}

bool ListView::SetItemText(int item, int subItem, std::u16string_view text) {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return false;
  auto& cells = rows_[item].cells;
  // Missing cells up to subItem are filled with empty strings.
  if (static_cast<int>(cells.size()) <= subItem) cells.resize(subItem + 1);
  cells[subItem] = std::u16string(text);
  // A row the last paint had no room for shows nothing new; whatever brings
  // it into view repaints anyway (a list filled row by row redraws once a
  // row rather than once a cell).
  if (item >= paintedFirst_ && item < paintedEnd_) Redraw();
  return true;
}

std::u16string ListView::GetItemText(int item, int subItem) const {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return {};
  const auto& cells = rows_[item].cells;
  return subItem < static_cast<int>(cells.size()) ? cells[subItem] : std::u16string();
}

bool ListView::SetItemData(int item, LParam data) {
  if (item < 0 || item >= GetItemCount()) return false;
  rows_[item].data = data;
  return true;
}

LParam ListView::GetItemData(int item) const { return item >= 0 && item < GetItemCount() ? rows_[item].data : 0; }

bool ListView::DeleteItem(int item) {
  if (item < 0 || item >= GetItemCount()) return false;
  // The parent hears of the row while it still exists, with its state as oldState and its data in
  // the notification.
  Notify(LVN_DELETEITEM, item, 0, 0, rows_[item].state);
  rows_.erase(rows_.begin() + item);
  if (focus_ == item) focus_ = -1;
  else if (focus_ > item) --focus_;
  // Keeps top_ within the remaining rows, and at 0 when none are left.
  top_ = std::clamp(top_, 0, std::max(0, GetItemCount() - 1));
  Redraw();
  return true;
}

bool ListView::DeleteAllItems() {
  Notify(LVN_DELETEALLITEMS, -1, 0, 0, 0);
  rows_.clear();
  focus_ = -1;
  top_ = 0;
  // Forgets the last tapped row, so the next tap cannot count as a second tap on a row that is
  // gone.
  lastTapped_ = -1;
  Redraw();
  return true;
}

std::uint32_t ListView::GetItemState(int item, std::uint32_t mask) const {
  return item >= 0 && item < GetItemCount() ? rows_[item].state & mask : 0;
}

LResult ListView::Notify(std::uint32_t code, int item, int subItem, std::uint32_t newState, std::uint32_t oldState,
                         Point pt) {
  NmListView nm;
  nm.iItem = item;
  nm.iSubItem = subItem;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  // uChanged carries LVIF_STATE only for the two state-change codes.
  nm.uChanged = (code == LVN_ITEMCHANGING || code == LVN_ITEMCHANGED) ? LVIF_STATE : 0;
  nm.ptAction = pt;
  // For item -1, GetItemData gives 0.
  nm.lParam = GetItemData(item);
  return NotifyParent(nm.hdr, code);
}

bool ListView::ChangeState(int item, std::uint32_t state, std::uint32_t mask, bool byUser) {
  Row& row = rows_[item];
  // Only the bits in mask change. Example: a row both selected and focused, with mask
  // LVIS_SELECTED and state 0, keeps only LVIS_FOCUSED.
  std::uint32_t next = (row.state & ~mask) | (state & mask);
  // No change sends no notification and counts as success.
  if (next == row.state) return true;
  std::uint32_t old = row.state;
  // Only user changes can be vetoed; changes from code send LVN_ITEMCHANGED alone.
  if (byUser && Notify(LVN_ITEMCHANGING, item, 0, next, old) != 0) return false;
  row.state = next;
  // A row that gains the focus takes it from every other row, so at most one row is focused and
  // focus_ names it.
  if ((next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
    for (int i = 0; i < GetItemCount(); ++i)
      if (i != item) rows_[i].state &= ~LVIS_FOCUSED;
    focus_ = item;
  }
  Redraw();
  Notify(LVN_ITEMCHANGED, item, 0, next, old);
  return true;
}

bool ListView::SetItemState(int item, std::uint32_t state, std::uint32_t mask) {
  if (item == -1) {  // every row
    bool ok = true;
    // The call comes first so every row is tried even after a failure; the result is false if any
    // row failed.
    for (int i = 0; i < GetItemCount(); ++i) ok = SetItemState(i, state, mask) && ok;
    return ok;
  }
  if (item < 0 || item >= GetItemCount()) return false;
  // Under LVS_SINGLESEL, selecting a row first deselects the others as a change from code, which
  // cannot be vetoed.
  if ((GetStyle() & LVS_SINGLESEL) && (state & mask & LVIS_SELECTED))
    for (int i = 0; i < GetItemCount(); ++i)
      if (i != item && (rows_[i].state & LVIS_SELECTED)) ChangeState(i, 0, LVIS_SELECTED, false);
  return ChangeState(item, state, mask, false);
}

bool ListView::SelectOnly(int item, bool byUser) {
  // Deselects the other rows first and stops at the first veto, then selects and focuses the row.
  // Item -1 only clears.
  for (int i = 0; i < GetItemCount(); ++i)
    if (i != item && (rows_[i].state & LVIS_SELECTED) && !ChangeState(i, 0, LVIS_SELECTED, byUser)) return false;
  if (item < 0) return true;
  if (!ChangeState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, byUser)) return false;
  EnsureVisible(item);
  return true;
}

int ListView::GetSelectedCount() const {
  return static_cast<int>(
      std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; }));
}

int ListView::GetNextItem(int start, std::uint32_t state) const {
  // start -1 searches from row 0. With state 0 every row matches, so the result is start + 1 while
  // rows remain.
  for (int i = std::max(0, start + 1); i < GetItemCount(); ++i)
    if ((rows_[i].state & state) == state) return i;
  return -1;
}

bool ListView::EnsureVisible(int item) {
  if (item < 0 || item >= GetItemCount()) return false;
  int page = GetCountPerPage();
  if (item < top_) top_ = item;
  else if (item >= top_ + page) top_ = item - page + 1;
  top_ = VModel().Clamp(top_);
  Redraw();
  return true;
}

int ListView::HitTest(Point client) const {
  if (!RowArea().Contains(client)) return -1;
  // y is measured from the top of the first row, under the frame and the header.
  int y = client.y - HeaderHeight() - 1;
  if (y < 0) return -1;
  int i = top_ + y / RowHeight();
  return i < GetItemCount() ? i : -1;
}

bool ListView::GetItemRect(int item, Rect& out) const {
  // Rows scrolled off above have no rectangle; rows below the view still get one, lying past the
  // row area.
  if (item < top_ || item >= GetItemCount()) return false;
  int y = HeaderHeight() + 1 + (item - top_) * RowHeight();
  out = {1, y, RowArea().right, y + RowHeight()};
  return true;
}

void ListView::OnSize(int, int) {
  // A resize can change the page and the bars, so both offsets are clamped again.
  top_ = VModel().Clamp(top_);
  scrollX_ = HModel().Clamp(scrollX_);
  Redraw();
}

std::uint32_t ListView::AlignOf(int format) {
  return format == LVCFMT_RIGHT ? DT_RIGHT : format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
}

bool ListView::ShowsSelection() const { return HasFocus() || (GetStyle() & LVS_SHOWSELALWAYS); }

void ListView::DrawItem(Painter& p, int item, const Rect& rowRect) {
  constexpr std::uint32_t kCell = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  const Row& row = rows_[item];
  bool full = (exStyle_ & LVS_EX_FULLROWSELECT) != 0;
  bool sel = (row.state & LVIS_SELECTED) && ShowsSelection();
  int pad = ScaleForDpi(3);
  int x = rowRect.left, y = rowRect.top, h = rowRect.Height();
  for (int c = 0; c < GetColumnCount(); ++c) {
    int w = columns_[c].width;
    Rect cell{x, y, x + w, y + h};
    // Without LVS_EX_FULLROWSELECT, only the cell in the first column is highlighted.
    bool hi = sel && (full || c == 0);
    if (hi) p.FillRect(cell, theme::kHighlight);
    p.SetTextColor(hi ? theme::kHighlightText : IsEnabled() ? theme::kText : theme::kGrayText);
    // Cells the row never received draw as empty.
    std::u16string text = c < static_cast<int>(row.cells.size()) ? row.cells[c] : std::u16string();
    p.DrawText(text, Rect{x + pad, y, x + w - pad, y + h}, kCell | AlignOf(columns_[c].format));
    x += w;
  }
}

void ListView::OnPaint(Painter& p, const Rect&) {
  Rect r = ClientRect();
  p.FillRect(r, theme::kWindow);
  DrawFrame(p, r, HasFocus());
  Rect area = RowArea();
  p.SetClip({1, 1, area.right, area.bottom});
  p.SetBkMode(TRANSPARENT);
  int hh = HeaderHeight();
  int pad = ScaleForDpi(3);
  // left is where column 0 starts after the sideways scroll; the header and the rows both start
  // from it.
  int left = 1 - scrollX_;
  if (hh) {
    p.FillRect({1, 1, area.right, 1 + hh}, theme::kFace);
    int x = left;
    for (const Column& c : columns_) {
      p.SetTextColor(theme::kText);
      p.DrawText(c.text, Rect{x + pad, 1, x + c.width - pad, 1 + hh},
                 DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | AlignOf(c.format));
      p.Line(x + c.width - 1, 1, x + c.width - 1, hh, theme::kFrame);
      x += c.width;
    }
    p.Line(1, hh, area.right, hh, theme::kFrame);
  }
  p.SetClip(area);
  int h = RowHeight();
  paintedFirst_ = top_;
  // A partly visible last row counts as painted: an area 100 high with rows 20 high covers 5 rows,
  // and one 105 high covers 6.
  paintedEnd_ = top_ + (area.Height() + h - 1) / h;
  // The row rectangle reaches at least the right edge of the area, even when the columns are
  // narrower.
  int width = std::max(ContentWidth(), area.right - left);
  int y = area.top;
  for (int i = top_; i < GetItemCount() && y < area.bottom; ++i, y += h) {
    DrawItem(p, i, Rect{left, y, left + width, y + h});
    if (exStyle_ & LVS_EX_GRIDLINES) p.Line(1, y + h - 1, area.right, y + h - 1, theme::kGrid);
  }
  if (exStyle_ & LVS_EX_GRIDLINES) {
    int x = left;
    for (const Column& c : columns_) {
      x += c.width;
      p.Line(x - 1, area.top, x - 1, area.bottom, theme::kGrid);
    }
  }
  // Returns to the whole client rectangle so the bars, which lie outside the row area, are not
  // clipped away.
  p.SetClip(r);
  if (Rect v = VScrollRect(); !v.IsEmpty()) PaintScrollBar(p, v, true, VModel());
  if (Rect hz = HScrollRect(); !hz.IsEmpty()) {
    PaintScrollBar(p, hz, false, HModel());
    // Fills the square where the two bars meet.
    if (Bars().vertical) p.FillRect({hz.right, hz.top, hz.right + ScrollBarThickness(), hz.bottom}, theme::kFace);
  }
}

bool ListView::PressBar(Point pt) {
  Rect v = VScrollRect(), hz = HScrollRect();
  if (!v.IsEmpty() && v.Contains(pt)) {
    ScrollModel m = VModel();
    int off = pt.y - v.top;
    switch (ScrollPartAt(m, v.Height(), off)) {
      // Vertical paging moves a whole page of rows, at least one.
      case ScrollPart::kBefore: Scroll(0, -std::max(1, m.page)); break;
      case ScrollPart::kAfter: Scroll(0, std::max(1, m.page)); break;
      case ScrollPart::kThumb:
        // A press on the thumb starts a drag and captures the mouse, so moves outside the control
        // still reach OnMouseMove.
        vDrag_.Press(m, v.Height(), off);
        SetCapture(GetHwnd());
        break;
      default: break;
    }
    return true;
  }
  if (!hz.IsEmpty() && hz.Contains(pt)) {
    ScrollModel m = HModel();
    int off = pt.x - hz.left;
    switch (ScrollPartAt(m, hz.Width(), off)) {
      // Horizontal paging moves a page of pixels less one row height, at least 1 pixel.
      case ScrollPart::kBefore: Scroll(-std::max(1, m.page - RowHeight()), 0); break;
      case ScrollPart::kAfter: Scroll(std::max(1, m.page - RowHeight()), 0); break;
      case ScrollPart::kThumb:
        hDrag_.Press(m, hz.Width(), off);
        SetCapture(GetHwnd());
        break;
      default: break;
    }
    return true;
  }
  // The corner between the bars.
  return !v.IsEmpty() && !hz.IsEmpty() && pt.x >= v.left && pt.y >= hz.top;
}

void ListView::OnMouseMove(Point pt, WParam) {
  if (vDrag_.Active()) {
    Rect v = VScrollRect();
    // The drag maps the pointer's offset along the track to a top row.
    top_ = vDrag_.Move(VModel(), v.Height(), pt.y - v.top);
    Redraw();
  } else if (hDrag_.Active()) {
    Rect hz = HScrollRect();
    scrollX_ = hDrag_.Move(HModel(), hz.Width(), pt.x - hz.left);
    Redraw();
  }
}

void ListView::OnLButtonUp(Point, WParam) {
  // Ends either drag and gives up the capture; a plain release after a tap does nothing.
  if (vDrag_.Active() || hDrag_.Active()) {
    vDrag_.Release();
    hDrag_.Release();
    ReleaseCapture();
  }
}

void ListView::OnLButtonDown(Point pt, WParam) {
  if (PressBar(pt)) return;
  // A press in the header finds the column whose right edge lies past the pointer. A press to the
  // right of the last column notifies nothing.
  if (HeaderHeight() && pt.y < HeaderHeight()) {
    int x = 1 - scrollX_;
    for (int c = 0; c < GetColumnCount(); ++c) {
      x += columns_[c].width;
      if (pt.x < x) {
        Notify(LVN_COLUMNCLICK, -1, c, 0, 0, pt);
        break;
      }
    }
    return;
  }
  int item = HitTest(pt);
  // This is read before SelectOnly, which would select the row. A second tap counts only on the
  // same row while that row is still selected.
  bool again = item >= 0 && item == lastTapped_ && (rows_[item].state & LVIS_SELECTED);
  // A tap below the rows keeps the selection and sends NM_CLICK with item -1.
  if (item >= 0) SelectOnly(item, true);
  lastTapped_ = item;
  Notify(again ? NM_DBLCLK : NM_CLICK, item, 0, 0, 0, pt);
}

bool ListView::OnKeyDown(std::uint32_t vk) {
  NmLvKeyDown kd;
  kd.wVKey = vk;
  // Every key is reported to the parent first; the parent's answer is ignored.
  NotifyParent(kd.hdr, LVN_KEYDOWN);
  int n = GetItemCount();
  switch (vk) {
    case VK_UP:
    case VK_DOWN: {
      // With no focused row, Up or Down goes to row 0.
      int next = focus_ < 0 ? 0 : focus_ + (vk == VK_UP ? -1 : 1);
      if (n == 0 || next < 0 || next >= n) return Control::OnKeyDown(vk);
      SelectOnly(next, true);
      return true;
    }
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: {
      if (n == 0) return true;
      int page = GetCountPerPage();
      int from = focus_ < 0 ? 0 : focus_;
      // Page keys move a page less one from the focused row. With 10 rows per page and focus 3,
      // Next gives row 12 and Prior gives 0 after clamping.
      int next = vk == VK_HOME ? 0 : vk == VK_END ? n - 1 : from + (vk == VK_NEXT ? page - 1 : 1 - page);
      SelectOnly(std::clamp(next, 0, n - 1), true);
      return true;
    }
    case VK_LEFT:
    case VK_RIGHT: {
      // A column at a time: to the start of the column before or after the
      // one at the left edge.
      if (!Bars().horizontal) return true;
      // Example with widths 100, 80 and 120: at scrollX_ 50 Right goes to 100, and at 150 Left
      // goes to 100. Right beyond the start of the last column goes to the model's last position.
      int x = 0, target = vk == VK_RIGHT ? HModel().Last() : 0;
      for (const Column& c : columns_) {
        if (vk == VK_RIGHT && x > scrollX_) {
          target = x;
          break;
        }
        if (vk == VK_LEFT && x < scrollX_) target = x;
        x += c.width;
      }
      Scroll(target - scrollX_, 0);
      return true;
    }
    case VK_RETURN: {
      // NM_RETURN carries only the header.
      NmHdr hdr;
      NotifyParent(hdr, NM_RETURN);
      return true;
    }
    default:
      return Control::OnKeyDown(vk);
  }
}

}  // namespace plat
