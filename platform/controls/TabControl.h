// Tab control: a row of tabs along the bottom edge, as the phone draws a
// property sheet's. A tap on another tab sends TCN_SELCHANGING (a nonzero
// answer keeps the current tab) and then TCN_SELCHANGE; with the focus,
// Left/Right do the same. SetCurSel from code sends nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/Control.h"

namespace plat {

class TabControl : public Control {
 public:
  int InsertItem(int index, std::u16string_view text);  // -1 on failure; past the end appends
  bool DeleteItem(int index);
  bool DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(tabs_.size()); }
  std::u16string GetItemText(int index) const;
  bool SetItemText(int index, std::u16string_view text);
  int GetCurSel() const { return sel_; }
  int SetCurSel(int index);  // the previous selection, -1 on failure
  bool GetItemRect(int index, Rect& out) const;
  int HitTest(Point client) const;  // -1 for none
  // The tab strip's height at this screen's dpi.
  static int StripHeight();

 protected:
  std::u16string_view ClassName() const override { return u"SysTabControl32"; }
  bool WantsFocus() const override { return false; }
  bool FocusOnTap() const override { return false; }
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonDown(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  void UserSelect(int index);
  std::vector<std::u16string> tabs_;
  int sel_ = -1;
};

}  // namespace plat
