// The chooser of connections and tariff plans: a check list of candidates,
// one per connection of the statistics table, then one per plan. A caller
// may add candidates before running it; after IDOK the candidate list holds
// only the ticked ones, in order.
#pragma once

#include "config/SettingsRecord.h"
#include "platform/controls/Dialog.h"
#include "ui/setup/CSetupLaidOut.h"
#include "ui/controls/CVelCETitleBar.h"
#include "ui/controls/CVelCheckListBox.h"

class CDataCenter;

class CSelShowDlg : public CSetupLaidOut<plat::Dialog> {
 public:
  explicit CSelShowDlg(CDataCenter& model);

  MainShowList& Candidates() { return candidates_; }
  CVelCheckListBox& List() { return list_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  MainShowList candidates_;
  CVelCETitleBar title_;
  CVelCheckListBox list_;
};
