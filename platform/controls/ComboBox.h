// Combo box as a drop-down list: shows the selected entry with an arrow. A
// tap (or Return) drops the list below it, or above when the screen has no
// room, as a modal popup: a tap on an entry selects it and closes, a tap
// outside or Escape closes. Left/Right (and Up/Down while closed) step the
// selection. User changes send CBN_SELCHANGE; dropping and closing send
// CBN_DROPDOWN / CBN_CLOSEUP.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/Control.h"

namespace plat {

class ComboBox : public Control {
 public:
  int AddString(std::u16string_view text);
  int InsertString(int index, std::u16string_view text);  // -1: at the end
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const { return static_cast<int>(items_.size()); }
  std::u16string GetLBText(int index) const;
  int FindStringExact(std::u16string_view text) const;  // CB_ERR when absent
  bool SetItemData(int index, LParam data);
  LParam GetItemData(int index) const;
  int GetCurSel() const { return sel_; }
  bool SetCurSel(int index);  // -1 clears; no notification
  // Drops the list and runs its modal loop; returns the entry chosen, or
  // CB_ERR when closed without a choice. Tests reach the popup through
  // GetDroppedWindow from a posted message or a timer.
  int ShowDropDown();
  Hwnd GetDroppedWindow() const { return dropped_; }
  bool GetDroppedState() const { return dropped_ != 0; }
  void CloseDropDown();

 protected:
  std::u16string_view ClassName() const override { return u"COMBOBOX"; }
  bool WantsFocus() const override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonUp(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  friend class ComboPopup;
  struct Item {
    std::u16string text;
    LParam data = 0;
  };
  void UserSelect(int index);
  std::vector<Item> items_;
  int sel_ = CB_ERR;
  Hwnd dropped_ = 0;
};

}  // namespace plat
