// The last editing page: what usage beyond the allowance costs (per data
// step or per time step, or neither) and the settlement day. "完成" saves.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "tariff/CResolutionPage.h"
#include "tariff/CResolutionRules.h"

constexpr int kIdResolutionByFlow = 8452;
constexpr int kIdResolutionFlowStep = 8453;
constexpr int kIdResolutionFlowStepUnit = 8454;
constexpr int kIdResolutionFlowCost = 8455;
constexpr int kIdResolutionFlowCostUnit = 8456;
constexpr int kIdResolutionByOnline = 8457;
constexpr int kIdResolutionOnlineStep = 8464;
constexpr int kIdResolutionOnlineStepUnit = 8465;
constexpr int kIdResolutionOnlineCost = 8466;
constexpr int kIdResolutionOnlineCostUnit = 8467;
constexpr int kIdResolutionCountDay = 8468;
constexpr int kIdResolutionFlowAlarm = 8480;
constexpr int kIdResolutionOnlineAlarm = 8483;

class CResolutionProperty : public CResolutionPage {
 public:
  explicit CResolutionProperty(CResolutionSheet& sheet);
  std::u16string Collect(TariffPlan& plan) override;
  CResolutionOverageFields Fields() const;
  // Going back leaves the page unchecked, so the plan does not take what
  // the user entered: the page keeps each entry changed since it was shown
  // for the next time it is shown.
  void KeepEntries();
  // The plan took the entries, or another plan is edited: the plan's own
  // values are shown again.
  void ForgetEntries();

 protected:
  void InitControls() override;
  void ShowValues() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;

 private:
  bool Checked(int id) const;
  void SetChecked(int id, bool checked);
  // The step, price and unit fields follow their option's check.
  void EnableOptionFields();
  // The checked option's id, 0 for neither.
  int ChosenOption() const;
  // What a field shows, or the text of a list's chosen row.
  std::u16string Entry(int id) const;
  void ShowEntry(int id, std::u16string_view text);

  // The page as it was last shown, to tell the user's changes from it.
  std::map<int, std::u16string> shown_;
  int shownOption_ = 0;
  // What the user changed before going back, by control.
  std::map<int, std::u16string> kept_;
  std::optional<int> keptOption_;
};
