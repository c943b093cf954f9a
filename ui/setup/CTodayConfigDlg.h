// The editor of one Today display item: its name and the two texts shown
// when a connection is up and when none is. OK refuses empty fields with a
// message and keeps the dialog open.
#pragma once

#include "config/SettingsRecord.h"
#include "platform/controls/Dialog.h"
#include "platform/controls/Edit.h"
#include "platform/controls/StaticText.h"
#include "ui/setup/CSetupLaidOut.h"
#include "ui/controls/CVelCETitleBar.h"
#include "ui/controls/CVelCeEdit.h"

class CTodayConfigDlg : public CSetupLaidOut<plat::Dialog> {
 public:
  explicit CTodayConfigDlg(TodayItem item);
  const TodayItem& Item() const { return item_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // A text box that hands the dialog's keys (focus moves, soft keys,
  // Escape) on to the dialog.
  class CTextEdit : public CVelCeEdit {
   protected:
    bool OnKeyDown(std::uint32_t vk) override;
  };
  TodayItem item_;
  CVelCETitleBar nameLabel_;
  plat::Edit name_;
  plat::StaticText connectedLabel_, disconnectLabel_;
  CTextEdit connected_, disconnect_;
};
