// List view in report mode: a header of columns (text, width, alignment)
// and rows of cells, each row with a data value and a selected state. A tap
// selects a row (whole rows with LVS_EX_FULLROWSELECT, else the first cell),
// Up/Down move the selection and scroll it into view, Return sends
// NM_RETURN. Selection changes, from the user or from code, send
// LVN_ITEMCHANGING (a nonzero answer keeps the old state, user changes only)
// and LVN_ITEMCHANGED with LVIS_SELECTED in the states; taps send NM_CLICK,
// a second tap on the selected row NM_DBLCLK, a tap on the header
// LVN_COLUMNCLICK. LVS_SINGLESEL keeps at most one row selected; without it
// code may select several (SetItemState), taps still select one.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/Control.h"
#include "platform/controls/ScrollBar.h"

namespace plat {

class ListView : public Control {
 public:
  // Columns: -1 on failure.
  int InsertColumn(int index, std::u16string_view text, int width, int format = LVCFMT_LEFT);
  bool DeleteColumn(int index);
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  int GetColumnWidth(int index) const;
  bool SetColumnWidth(int index, int width);

  void SetExtendedStyle(std::uint32_t exStyle);
  std::uint32_t GetExtendedStyle() const { return exStyle_; }

  // Rows: InsertItem returns the index, -1 on failure; index past the end
  // appends.
  int InsertItem(int index, std::u16string_view text, LParam data = 0);
  bool SetItemText(int item, int subItem, std::u16string_view text);
  std::u16string GetItemText(int item, int subItem) const;
  bool SetItemData(int item, LParam data);
  LParam GetItemData(int item) const;
  bool DeleteItem(int item);
  bool DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(rows_.size()); }

  // LVIS_SELECTED / LVIS_FOCUSED.
  std::uint32_t GetItemState(int item, std::uint32_t mask) const;
  bool SetItemState(int item, std::uint32_t state, std::uint32_t mask);
  int GetSelectedCount() const;
  // The next row after `start` (-1: from the top) with all the state bits.
  int GetNextItem(int start, std::uint32_t state) const;
  int GetSelectionMark() const { return focus_; }
  bool EnsureVisible(int item);
  int GetTopIndex() const { return top_; }
  int GetCountPerPage() const;
  // The row at a client point, -1 on the header or below the rows.
  int HitTest(Point client) const;
  // The row's rectangle in client coordinates.
  bool GetItemRect(int item, Rect& out) const;
  // Scrolls by whole rows and by pixels sideways, within the content;
  // returns the rows actually scrolled.
  int Scroll(int dx, int rows);
  // Pixels of the columns scrolled off to the left.
  int GetScrollX() const { return scrollX_; }
  bool HasVScroll() const { return Bars().vertical; }
  bool HasHScroll() const { return Bars().horizontal; }
  // The bars' tracks in client coordinates (empty without the bar).
  Rect VScrollRect() const;
  Rect HScrollRect() const;

 protected:
  std::u16string_view ClassName() const override { return u"SysListView32"; }
  bool WantsFocus() const override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonDown(Point pt, WParam keys) override;
  void OnMouseMove(Point pt, WParam keys) override;
  void OnLButtonUp(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;
  void OnSize(int cx, int cy) override;
  // Draws one row in `row` (client coordinates, as wide as all columns and
  // already shifted by the sideways scroll); subclasses draw their own.
  virtual void DrawItem(Painter& p, int item, const Rect& row);
  // Column geometry for subclasses that draw rows.
  int ColumnFormat(int index) const { return columns_[index].format; }
  static std::uint32_t AlignOf(int format);
  bool ShowsSelection() const;
  // Where the rows are drawn: inside the frame, below the header, beside the bars.
  Rect RowArea() const;
  int HeaderHeight() const;
  int RowHeight() const;

 private:
  struct Column {
    std::u16string text;
    int width = 0;
    int format = LVCFMT_LEFT;
  };
  struct Row {
    std::vector<std::u16string> cells;
    LParam data = 0;
    std::uint32_t state = 0;
  };
  struct BarsShown {
    bool vertical = false, horizontal = false;
  };
  BarsShown Bars() const;
  int ContentWidth() const;
  ScrollModel VModel() const;
  ScrollModel HModel() const;
  // A press on a bar: pages or takes the thumb; true when it was on one.
  bool PressBar(Point pt);
  // Selects one row only (the user's way); notifies. False when vetoed.
  bool SelectOnly(int item, bool byUser);
  bool ChangeState(int item, std::uint32_t state, std::uint32_t mask, bool byUser);
  LResult Notify(std::uint32_t code, int item, int subItem, std::uint32_t newState, std::uint32_t oldState,
                 Point pt = {});
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  std::uint32_t exStyle_ = 0;
  int focus_ = -1;
  int top_ = 0;
  int lastTapped_ = -1;
  int scrollX_ = 0;
  // The rows the last paint had room for; none before the first, while the
  // paint every inserted row asks for is still to come.
  int paintedFirst_ = 0;
  int paintedEnd_ = 0;
  ScrollDrag vDrag_, hDrag_;
};

}  // namespace plat
