// Settings page "主屏设置": the items of the main window, in order. Items
// whose connection or plan is gone are dropped whenever the list is
// filled.
#pragma once

#include "platform/controls/Button.h"
#include "ui/setup/CSetupListPage.h"
#include "ui/controls/CVelCETitleBar.h"

class CSetupMainShow : public CSetupListPage {
 public:
  CSetupMainShow(SettingsRecord* record, CDataCenter* model);

  // Set once items were added.
  bool Changed() const { return changed_; }

  void Fill() override;
  void Add() override;
  void MoveUp() override;
  void MoveDown() override;
  void Delete() override;

 protected:
  void CreateControls() override;
  void LoadControls() override { Fill(); }

 private:
  MainShowList* Items() const;
  bool Exists(const MainShowItem& item) const;
  void Show(const std::vector<bool>& selected);
  CVelCETitleBar title_;
  bool changed_ = false;
};
