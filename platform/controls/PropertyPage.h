// A page of a property sheet: a dialog created modeless inside the sheet,
// with a title that the sheet shows on its tab. The sheet tells it of
// activation and of the sheet's end with PSN_ notifications (WM_NOTIFY from
// the sheet); the base turns them into the virtuals below. Its IDOK and
// IDCANCEL commands (its soft keys) go to the sheet.
#pragma once

#include <string>

#include "platform/controls/Dialog.h"

namespace plat {

class PropertySheet;

class PropertyPage : public Dialog {
 public:
  PropertyPage() = default;
  ~PropertyPage() override;  // leaves its sheet
  PropertySheet* GetSheet() const { return sheet_; }
  // Whether the page has been shown (its window exists).
  bool WasShown() const { return GetHwnd() != 0; }

  LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;

 protected:
  // PSN_SETACTIVE: the page is now the current one. Return false to refuse.
  virtual bool OnSetActive() { return true; }
  // PSN_KILLACTIVE: another page or the end is coming. False keeps the page.
  virtual bool OnKillActive() { return true; }
  // PSN_APPLY: the sheet ends with OK; store the fields.
  virtual void OnApply() {}
  // PSN_RESET: the sheet ends with cancel.
  virtual void OnReset() {}
  // PSN_QUERYCANCEL: false keeps the sheet open.
  virtual bool OnQueryCancel() { return true; }

  void OnOK() override;
  void OnCancel() override;

 private:
  friend class PropertySheet;
  PropertySheet* sheet_ = nullptr;
};

}  // namespace plat
