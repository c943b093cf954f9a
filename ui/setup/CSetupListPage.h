// The common part of the two list pages (main-window items and Today
// items): a multiple-selection list of the record's items beside the
// buttons "添加", "向上", "向下" and "删除", which change the record's list
// at once.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/Button.h"
#include "ui/controls/CListBoxST.h"
#include "ui/setup/CSetupPage.h"

class CDataCenter;

constexpr int kSetupList = 8320;
constexpr int kSetupAdd = 8321;
constexpr int kSetupUp = 8322;
constexpr int kSetupDown = 8323;
constexpr int kSetupDelete = 8324;

class CSetupListPage : public CSetupPage {
 public:
  CListBoxST& List() { return list_; }
  // The buttons' actions, as a tap on them runs them.
  virtual void Fill() = 0;
  virtual void Add() = 0;
  virtual void MoveUp() = 0;
  virtual void MoveDown() = 0;
  virtual void Delete() = 0;

 protected:
  CSetupListPage(const AnchorEntry* table, std::u16string_view caption, SettingsRecord* record,
                 CDataCenter* model);
  CDataCenter* Model() const { return model_; }
  // The list and the four buttons, created after the page's own first
  // controls.
  void CreateListControls();
  std::vector<bool> Selection() const;
  void ShowRows(const std::vector<std::u16string>& texts, const std::vector<bool>& selected);
  bool OnCommand(int id, int code, plat::Hwnd control) override;

  plat::Button add_, up_, down_, delete_;

 private:
  CDataCenter* model_;
  CListBoxST list_;
};
