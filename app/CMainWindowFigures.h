// The texts of the main sheet's pages: display templates whose tokens the
// template expansion fills from the model, and the usage bar's reading of
// its expanded share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tariff/TariffPlan.h"

namespace figures {

// Beside the labels "当前流量：", "发送：", "接收：", "当前时长：", "速度：".
std::u16string SessionFigures(std::u16string_view connection);
// What those five lines read while the connection is idle.
std::u16string IdleSessionFigures();
// The address line; the connection page puts a space after the colon.
std::u16string AddressLine(std::u16string_view connection, bool spaced);
std::u16string IdleAddressLine();
std::u16string TodayFigures(std::u16string_view connection);
std::u16string MonthFigures(std::u16string_view connection);

// The plan page: this month's traffic and time (with the allowance the
// plan includes), the share of the allowance used, the cost.
std::u16string PlanMonthFigures(const TariffPlan& plan);
std::u16string PlanUsage(std::u16string_view plan);
std::u16string PlanCost(std::u16string_view plan);
// Where the period is heading: usage and cost at its end, and what may still
// be used per day.
std::u16string PlanForecast(std::u16string_view plan);
std::u16string SessionLine(std::u16string_view connection);

// The label of a bar with no allowance to measure against.
inline constexpr char16_t kNoAllowance[] = u"没有设置包月信息";

// What the usage bar does with an expanded share ("12.5%"): its new
// position and label, or nothing when the change from what it shows is too
// small to show. A bar that says there is no allowance always takes a
// share, however close to 0.
struct UsageBar {
  double pos = 0;
  std::u16string label;
};
std::optional<UsageBar> UsageBarUpdate(std::u16string_view share, double currentPos,
                                       std::u16string_view currentLabel);
// The bar's text colour: red once the allowance is exceeded.
unsigned UsageBarTextColour(std::u16string_view share);

}  // namespace figures
