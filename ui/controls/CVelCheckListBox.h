// A multiple-selection list in which a row's selection is its check mark:
// the ticked or unticked icon (resources 8200 and 8211 of the program, a
// drawn box when the program has none) and the text, no highlight. A tap
// or Space toggles a row and sends LBN_SELCHANGE; the rows, texts and
// selection stay in the list box underneath.
#pragma once

#include <memory>

#include "platform/controls/ListBox.h"
#include "platform/win/Paint.h"

constexpr std::uint32_t kIconChecked = 8200;
constexpr std::uint32_t kIconUnchecked = 8211;

class CVelCheckListBox : public plat::ListBox {
 public:
  CVelCheckListBox();
  ~CVelCheckListBox() override;

  // Creates the list with LBS_MULTIPLESEL added.
  bool CreateCheckList(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style);
  // The larger of the icon and the font, plus 4.
  int RowHeight() const;
  // The row under a client point, LB_ERR for none.
  int RowFromPoint(plat::Point client) const;
  int FirstVisible() const { return top_; }
  // Toggles a row as a tap does (with the notification).
  void Toggle(int index);

 protected:
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;
  void OnLButtonDown(plat::Point pt, plat::WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  struct IconDeleter {
    void operator()(plat::Image* i) const;
  };
  void LoadIcons();
  void DrawCheck(plat::Painter& p, const plat::Rect& square, bool checked);
  int VisibleRowCount() const;
  void ShowRow(int index);
  std::unique_ptr<plat::Image, IconDeleter> ticked_, unticked_;
  bool iconsLoaded_ = false;
  int top_ = 0;
  int caret_ = -1;
};
