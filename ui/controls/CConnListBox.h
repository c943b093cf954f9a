// The connection list of the main window's plan page: a list box whose rows
// show an icon and a connection name, and at their right two underlined
// blue links, "查看" (show the connection's page) and "连接" (dial it). A
// tap released on the link it started on posts the parent kMsgConnRowChosen
// or kMsgConnRowDial (ui/controls/ListRows.h) with the row's index; taps elsewhere
// select rows as in any list box.
#pragma once

#include "platform/controls/ListBox.h"
#include "ui/controls/ListRows.h"

namespace plat {
class Image;
}

class CConnListBox : public plat::ListBox {
 public:
  CConnListBox();
  ~CConnListBox() override;

  // The icon drawn at the left of every row; the list owns it (null: none).
  void SetIcon(plat::Image* icon);
  int RowHeight() const;
  // The first row shown; Up, Down and selections keep the caret in view.
  int TopRow() const { return top_; }
  // Where the links of a row lie while it is shown, client coordinates.
  bool GetRowLinks(int index, ConnLinkRects& links) const;

 protected:
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;
  void OnLButtonDown(plat::Point pt, plat::WParam keys) override;
  void OnLButtonUp(plat::Point pt, plat::WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  int VisibleRows() const;
  int RowAt(plat::Point pt) const;
  void KeepInView(int index);
  plat::Rect RowRect(int index) const;
  ConnLinkRects LinksOf(const plat::Rect& row) const;

  plat::Image* icon_ = nullptr;  // owned
  CConnLinkTracker links_;
  int top_ = 0;
  bool tracking_ = false;
};
