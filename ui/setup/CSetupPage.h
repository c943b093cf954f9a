// The base of the settings sheet's pages: the record they edit (null:
// the page shows its controls and neither loads nor stores anything), the
// soft keys "确定" and "取消" that end the sheet, and the arrangement of
// the page's controls from its anchor table.
#pragma once

#include <string_view>

#include "config/SettingsRecord.h"
#include "platform/controls/PropertyPage.h"
#include "ui/setup/CSetupLaidOut.h"

constexpr int kCmdSetupOk = 8265;
constexpr int kCmdSetupCancel = 8272;

class CSetupPage : public CSetupLaidOut<plat::PropertyPage> {
 public:
  CSetupPage(const AnchorEntry* table, std::u16string_view caption, SettingsRecord* record);
  SettingsRecord* Record() const { return record_; }
  // Whether initialisation got as far as loading the record, which is
  // what lets the page store its controls at the end.
  bool Loaded() const { return loaded_; }

 protected:
  // Makes the page's controls (at any place: the table arranges them).
  virtual void CreateControls() = 0;
  // Loads the record into the controls.
  virtual void LoadControls() = 0;

  bool OnInitDialog() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;
  // The window that nested dialogs are owned by.
  plat::Hwnd DialogOwner() const;

 private:
  SettingsRecord* record_;
  bool loaded_ = false;
};
