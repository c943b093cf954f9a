// The editor's first page: the plans by name, with "添加", "编辑" and
// "删除". Adding and editing open the editing pages; deleting asks first.
#pragma once

#include "tariff/CResolutionPage.h"

constexpr int kIdResolutionPlanList = 8339;
constexpr int kIdResolutionAdd = 8324;
constexpr int kIdResolutionEdit = 8292;
constexpr int kIdResolutionDelete = 8338;

class CResolutionLister : public CResolutionPage {
 public:
  explicit CResolutionLister(CResolutionSheet& sheet);

  // The selected row (the plan's index in the store), -1 for none.
  int Selection() const;
  // Empties the list and adds every plan's name, in store order.
  void Fill();

 protected:
  void InitControls() override;
  void ShowValues() override { Fill(); }
  bool OnCommand(int id, int code, plat::Hwnd control) override;
  // "确定", "取消", Return and Escape close the editor.
  void OnOK() override { plat::PropertyPage::OnOK(); }
  void OnCancel() override { plat::PropertyPage::OnCancel(); }

 private:
  void UpdateButtons();
  void DeleteSelected();
};
