// What the plan editor's pages accept. Each check reads a page's texts,
// stores what it accepts into the plan it is given and returns the refusal
// to show the user; an empty result means the page passes. A refused page
// leaves the plan as it was, so nothing half-checked is ever saved.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tariff/TariffPlan.h"

// The most connections one plan may count.
constexpr int kMaxPlanConnections = kPlanConnectionSlots;

// A count typed into a numeric field. An empty field counts as "0"; the
// text is accepted only when printing the value it reads as with "%ld"
// gives the same text back and the value is not negative, so "1.5", "007",
// "+3", " 3" and figures beyond the 32-bit range are all refused.
bool ReadCountField(std::u16string_view text, std::int32_t& value);

// The name page: the plan's name and what the monthly fee includes.
struct CResolutionNameFields {
  std::u16string name;
  std::u16string flow;    // included volume
  std::u16string online;  // included time
  std::u16string money;   // monthly fee
  std::int32_t flowUnit = 0;
  std::int32_t onlineUnit = 0;
  std::int32_t moneyUnit = 0;
};
std::u16string CheckNameFields(const CResolutionNameFields& fields, TariffPlan& plan);

// Another plan (any index but editedIndex; -1 for a new plan) already
// carries exactly the edited plan's name.
std::u16string CheckNameClash(const TariffPlan& edited, int editedIndex, std::span<const TariffPlan> plans);

// The connections page: the names checked, in list order.
std::u16string CheckSelectedConnections(std::span<const std::u16string> selected, TariffPlan& plan);

// The overage page.
struct CResolutionOverageFields {
  bool byFlow = false;    // "流量超出时：每" checked
  bool byOnline = false;  // "时间超出时：每" checked
  std::u16string flowStep, flowCost, onlineStep, onlineCost;
  std::int32_t flowStepUnit = 0, flowCostUnit = 0, onlineStepUnit = 0, onlineCostUnit = 0;
  std::u16string countDay;
  // Alarms in percent of the included volume or time; empty counts as 0.
  std::u16string flowAlarm, onlineAlarm;
};
std::u16string CheckOverageFields(const CResolutionOverageFields& fields, TariffPlan& plan);

// A connection the edited plan shares with another plan that settles on a
// different day: the billing month of that connection would be ambiguous.
std::u16string CheckConnectionConflict(const TariffPlan& edited, int editedIndex,
                                       std::span<const TariffPlan> plans);

// How the overage page shows a plan's two options.
struct CResolutionOverageView {
  bool flowChecked = false;
  bool flowEnabled = true;
  bool onlineChecked = false;
  bool onlineEnabled = true;
  bool operator==(const CResolutionOverageView&) const = default;
};
CResolutionOverageView OverageViewOf(const TariffPlan& plan);

// The settlement day the day list shows: 0 (and below) as 1, above 31 as 31.
int ShownCountDay(std::int32_t countDay);
