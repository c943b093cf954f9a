// A list of rows of different heights: each row an optional icon from an
// image list and its word-wrapped text; rows may be marked disabled (grey,
// and a double tap on them is swallowed). Single selection, or any number
// with LBS_MULTIPLESEL (a tap toggles a row). Subclasses draw more on a row
// by overriding DrawItem and calling the base first.
//
// The rows live in the list box underneath; the per-row data (image and
// flags) is kept beside them, so rows are added and removed through this
// class.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/controls/ListBox.h"
#include "platform/win/Paint.h"

constexpr std::uint32_t kRowDisabled = 0x0001;

class CListBoxST : public plat::ListBox {
 public:
  // The icons the rows point into (not owned; they must outlive the list)
  // and their size. An empty list draws no icons.
  void SetImageList(std::vector<const plat::Image*> images, int cx, int cy);

  int AddString(std::u16string_view text, int image = -1, std::uint32_t flags = 0);
  int InsertString(int index, std::u16string_view text, int image = -1, std::uint32_t flags = 0);
  int DeleteString(int index);
  void ResetContent();

  bool SetItemImage(int index, int image);
  int GetItemImage(int index) const;
  bool SetItemDisabled(int index, bool disabled);
  bool IsItemDisabled(int index) const;

  // A row's height: its wrapped text in the row's width, at least the icon
  // height + 4, plus 4.
  int RowHeight(int index) const;
  // The row's rectangle in client coordinates (empty when scrolled away
  // above); the row under a point, LB_ERR for none.
  plat::Rect RowRect(int index) const;
  int RowFromPoint(plat::Point client) const;
  int FirstVisible() const { return top_; }
  // Selects (or toggles) a row as a tap does, with the notification.
  void TapRow(int index);

 protected:
  // Paints one row: background, icon, text, focus mark.
  virtual void DrawItem(plat::Painter& p, int index, const plat::Rect& row, bool selected, bool focused);

  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;
  void OnLButtonDown(plat::Point pt, plat::WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  struct RowData {
    int image = -1;
    std::uint32_t flags = 0;
  };
  bool Multi() const;
  int TextLeft() const;
  void ShowRow(int index);
  std::vector<RowData> data_;
  std::vector<const plat::Image*> images_;
  int iconCx_ = 0, iconCy_ = 0;
  int top_ = 0;
  int caret_ = -1;
};
