// "资费比较": what every plan would have cost on the traffic of one plan's
// connections, this period so far, the last full period, and by the end of
// this one at its pace; the cheapest by the forecast (or, before a pace
// means anything, so far) is named under the list.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/controls/Dialog.h"
#include "tariff/PlanCompare.h"
#include "ui/controls/CVelCETitleBar.h"
#include "ui/controls/CVelSplitBar.h"

class CDataCenter;

class CResolutionCompare : public plat::Dialog {
 public:
  static constexpr int kTitle = 8212;
  static constexpr int kSplit = 8213;
  static constexpr int kList = 8490;
  static constexpr int kCheapest = 8491;

  // Compares on plan `index` of the model's store, seen at `now`.
  CResolutionCompare(CDataCenter& model, int index, std::int64_t now);
  const std::vector<PlanCostRow>& Rows() const { return rows_; }

  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnSize(int cx, int cy) override;

 private:
  CDataCenter& model_;
  int index_;
  std::int64_t now_;
  std::vector<PlanCostRow> rows_;
  CVelCETitleBar title_;
  CVelSplitBar split_;
};

// The text under the list: "本期最省：<name>" by the forecast where every
// row has one, else by the cost so far; empty without rows.
std::u16string CheapestLine(const std::vector<PlanCostRow>& rows);
