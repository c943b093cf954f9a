// The second editing page: the connections the plan counts, as a check list
// of the connections the model knows.
#pragma once

#include <string>
#include <vector>

#include "tariff/CResolutionPage.h"
#include "ui/controls/CVelCheckListBox.h"

constexpr int kIdResolutionConnections = 8451;

class CResolutionSelConn : public CResolutionPage {
 public:
  explicit CResolutionSelConn(CResolutionSheet& sheet);
  std::u16string Collect(TariffPlan& plan) override;
  CVelCheckListBox& List() { return list_; }
  // The texts of the checked rows, in list order.
  std::vector<std::u16string> CheckedNames() const;

 protected:
  void InitControls() override;
  void ShowValues() override;

 private:
  CVelCheckListBox list_;
};
