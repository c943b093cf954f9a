// Settings page "今日插件": whether the Today item is shown, and its
// display items (a name and two text templates each). The list and its
// buttons are enabled only while "显示今日" is ticked.
#pragma once

#include "platform/controls/Button.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/StaticText.h"
#include "ui/setup/CSetupListPage.h"

class CSetupToday : public CSetupListPage {
 public:
  CSetupToday(SettingsRecord* record, CDataCenter* model);

  void Fill() override;
  void Add() override;
  void MoveUp() override;
  void MoveDown() override;
  // Asks first; deletes the selected rows on yes.
  void Delete() override;
  // Edits the first selected item.
  void EditItem();

 protected:
  void CreateControls() override;
  void LoadControls() override;
  void OnApply() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;

 private:
  TodayList* Items() const;
  void Show(const std::vector<bool>& selected);
  void ApplyEnableRule();
  plat::StaticText label_;
  plat::CheckBox visible_;
  plat::Button edit_;
};
