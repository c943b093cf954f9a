// The tariff plan record: what a data contract includes each billing month,
// what usage beyond it costs, and which connections count towards it.
#pragma once

#include <cstdint>

constexpr int kPlanTextCapacity = 256;  // 255 characters and the terminator
constexpr int kPlanConnectionSlots = 10;

// A plain fixed-size record, copied whole. A default-constructed plan (all
// zero, strings empty) is the empty plan that a failed look-up returns.
struct TariffPlan {
  std::uint32_t id = 0;
  char16_t name[kPlanTextCapacity] = {};
  std::int32_t FreeFlow = 0;
  std::int32_t FreeFlowR = 0;
  std::int32_t FreeOnline = 0;
  std::int32_t FreeOnlineR = 0;
  std::int32_t FreeMoney = 0;
  std::int32_t FreeMoneyR = 0;
  char16_t Connection[kPlanConnectionSlots][kPlanTextCapacity] = {};
  std::int32_t CountDay = 0;
  std::int32_t OverBy = 0;
  std::int32_t OverFlow = 0;
  std::int32_t OverFlowR = 0;
  std::int32_t OverFlowCost = 0;
  std::int32_t OverFlowCostR = 0;
  std::int32_t OverOnline = 0;
  std::int32_t OverOnlineR = 0;
  std::int32_t OverOnlineCost = 0;
  std::int32_t OverOnlineCostR = 0;
  std::int32_t AlermFlow = 0;
  std::int32_t AlermOnline = 0;
};

// What overage is charged for (`OverBy`).
constexpr std::int32_t kOverByFlow = 1;
constexpr std::int32_t kOverByOnline = 2;
