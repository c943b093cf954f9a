// List box: rows of text, each with a data value; one selected row, or any
// number with LBS_MULTIPLESEL (a tap toggles a row). Up/Down move the
// selection, Space toggles under LBS_MULTIPLESEL, Return and a tap on the
// already selected row send LBN_DBLCLK. User changes send LBN_SELCHANGE;
// changes from code do not. Indices are 0-based; LB_ERR is none.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/Control.h"

namespace plat {

class ListBox : public Control {
 public:
  int AddString(std::u16string_view text);              // index of the new row
  int InsertString(int index, std::u16string_view text);  // -1: at the end
  int DeleteString(int index);                           // rows left, LB_ERR
  void ResetContent();
  int GetCount() const { return static_cast<int>(rows_.size()); }
  std::u16string GetString(int index) const;  // empty when out of range
  bool SetItemData(int index, LParam data);
  LParam GetItemData(int index) const;
  // Single selection: the selected row or LB_ERR; SetCurSel(-1) clears.
  int GetCurSel() const;
  bool SetCurSel(int index);
  // Multiple selection.
  bool GetSel(int index) const;
  bool SetSel(int index, bool selected);
  int GetSelCount() const;
  std::vector<int> GetSelItems() const;
  int GetTopIndex() const { return top_; }
  void SetTopIndex(int index);
  int ItemFromPoint(Point client) const;  // LB_ERR below the rows

 protected:
  std::u16string_view ClassName() const override { return u"LISTBOX"; }
  bool WantsFocus() const override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonDown(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  struct Row {
    std::u16string text;
    LParam data = 0;
    bool selected = false;
  };
  bool Multi() const;
  int RowHeight() const;
  int VisibleRows() const;
  void EnsureVisible(int index);
  void UserSelect(int index);
  std::vector<Row> rows_;
  int caret_ = -1;  // the focused row
  int top_ = 0;
};

}  // namespace plat
