// The second editing page: the connections the plan counts, as a check list
// of the connections the model knows.
#pragma once

#include <optional>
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
  // Going back leaves the page unchecked, so the plan does not take the
  // ticks: the page keeps them for the next time it is shown.
  void KeepTicks() { kept_ = CheckedNames(); }
  // The plan took the ticks, or another plan is edited: the plan's own
  // connections are shown again.
  void ForgetTicks() { kept_.reset(); }

 protected:
  void InitControls() override;
  void ShowValues() override;

 private:
  CVelCheckListBox list_;
  std::optional<std::vector<std::u16string>> kept_;
};
