// The second editing page: the connections the plan counts, as a check list
// of the connections the model knows.
#pragma once

#include "tariff/CResolutionCheckList.h"
#include "tariff/CResolutionPage.h"

constexpr int kIdResolutionConnections = 8451;

class CResolutionSelConn : public CResolutionPage {
 public:
  explicit CResolutionSelConn(CResolutionSheet& sheet);
  std::u16string Collect(TariffPlan& plan) override;
  CResolutionCheckList& List() { return list_; }

 protected:
  void InitControls() override;
  void ShowValues() override;

 private:
  CResolutionCheckList list_;
};
