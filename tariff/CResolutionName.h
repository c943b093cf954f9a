// The first editing page: the plan's name and what the monthly fee
// includes (a data volume or an online time) with their units.
#pragma once

#include "tariff/CResolutionPage.h"
#include "tariff/CResolutionRules.h"

constexpr int kIdResolutionName = 8294;
constexpr int kIdResolutionFlow = 8340;
constexpr int kIdResolutionFlowUnit = 8341;
constexpr int kIdResolutionOnline = 8342;
constexpr int kIdResolutionOnlineUnit = 8343;
constexpr int kIdResolutionMoney = 8344;
constexpr int kIdResolutionMoneyUnit = 8345;

class CResolutionName : public CResolutionPage {
 public:
  explicit CResolutionName(CResolutionSheet& sheet);
  std::u16string Collect(TariffPlan& plan) override;
  CResolutionNameFields Fields() const;

 protected:
  void InitControls() override;
  void ShowValues() override;
};
