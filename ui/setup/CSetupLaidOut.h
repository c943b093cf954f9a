// What every settings page and dialog does with its anchor table: arrange
// the controls at initialisation and on every size change, scroll with the
// vertical bar, and move the focus with Tab, Up and Down, scrolling the
// newly focused control into view. Base is plat::Dialog or
// plat::PropertyPage.
#pragma once

#include <cstdint>

#include "platform/controls/Dialog.h"
#include "platform/win/Messages.h"
#include "platform/win/Types.h"
#include "ui/layout/AnchorLayout.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogScroll.h"

// Moves the focus among the dialog's controls that take it (common
// controls and the program's edit boxes), in creation order, and scrolls
// it into view; true when it moved.
bool SetupNavigationKey(const AnchorEntry* table, const plat::Msg& msg, plat::Hwnd dialog);

// A control's first rectangle, given in 96-dpi pixels; the table moves and
// stretches it afterwards.
plat::Rect SetupRect(int width, int height);

template <class Base>
class CSetupLaidOut : public Base {
 public:
  explicit CSetupLaidOut(const AnchorEntry* table) : table_(table) {}

  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override {
    if (message == kMsgVScroll) {
      HandleVScroll(plat::LowWord(wParam), plat::HighWord(wParam), this->GetHwnd());
      return 0;
    }
    if (message == plat::WM_KEYDOWN) {
      plat::Msg msg{this->GetHwnd(), message, wParam, lParam, 0, {}};
      if (SetupNavigationKey(table_, msg, this->GetHwnd())) return 0;
    }
    return Base::HandleMessage(message, wParam, lParam);
  }

 protected:
  // Called by the subclass once its controls exist.
  void Arrange() {
    arranged_ = true;
    if (this->GetHwnd()) LayoutDialog(table_, 0, this->GetHwnd());
  }
  void OnSize(int cx, int cy) override {
    Base::OnSize(cx, cy);
    if (arranged_) Arrange();
  }
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override {
    Base::OnPaint(p, invalid);
    PaintDialogScrollBar(this->GetHwnd(), p);
  }

 private:
  const AnchorEntry* table_;
  bool arranged_ = false;
};
