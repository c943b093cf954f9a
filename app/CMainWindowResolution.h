// The page of one tariff plan: this month's usage against the plan's
// allowance, a usage bar, the cost and the next settlement day; below them
// either the list of the plan's connections (none of them online) or the
// open session of the first one that is, with a hang-up button.
#pragma once

#include <string>

#include "app/CMainWindowBase.h"
#include "app/CMainWindowPicture.h"
#include "app/CMainWindowStatus.h"
#include "tariff/TariffPlan.h"
#include "ui/controls/CConnListBox.h"
#include "ui/controls/CVelCETitleBar.h"
#include "ui/controls/CVelProgressCtrl.h"
#include "ui/controls/CVelSplitBar.h"

class CMainWindowResolution : public CMainWindowBase {
 public:
  CMainWindowResolution();
  ~CMainWindowResolution() override;

  // Tariff plans only.
  bool SetItem(const MainShowItem& item) override;
  void Reload() override;
  void Refresh() override;

  const TariffPlan& Plan() const { return plan_; }
  CConnListBox& ConnList() { return list_; }
  CVelProgressCtrl& UsageBar() { return bar_; }

  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  void CreateControls() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;

 private:
  // The first of the plan's connections, in plan order, that is online;
  // empty when none is.
  std::u16string ActiveConnection();
  void ShowSessionGroup(bool show);
  void UpdateUsageBar();
  void HangUp();
  // "资费比较": every plan priced on this plan's traffic.
  void OpenPlanComparison();
  void OnListRow(std::uint32_t message, int index);

  TariffPlan plan_;
  CVelCETitleBar title_;
  CVelSplitBar separator_;
  CVelProgressCtrl bar_;
  CConnListBox list_;
  CMainWindowPicture picture_;
  CMainWindowStatus status_;
};
