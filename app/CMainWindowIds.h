// Control ids, resource numbers and the menu of the main sheet's pages.
#pragma once

#include <cstdint>

namespace mainwnd {

// Dialog templates of the three page kinds.
constexpr std::uint32_t kTemplateWelcome = 129;
constexpr std::uint32_t kTemplateEntry = 130;
constexpr std::uint32_t kTemplateResolution = 131;

// The pages' menu bar: popups "查看" and "菜单".
constexpr std::uint32_t kPageMenu = 151;
// "资费比较" of a plan page's "菜单".
constexpr int kCmdPlanCompare = 8250;

// Pictures: status on a large screen / otherwise, the welcome picture, and
// the icon of the plan page's connection list (32 x 32 / 16 x 16).
constexpr std::uint32_t kBitmapConnectedLarge = 8193;
constexpr std::uint32_t kBitmapConnected = 8194;
constexpr std::uint32_t kBitmapIdleLarge = 8195;
constexpr std::uint32_t kBitmapIdle = 8196;
constexpr std::uint32_t kBitmapWelcome = 8197;
constexpr std::uint32_t kIconConnListLarge = 8209;
constexpr std::uint32_t kIconConnList = 8210;

// Controls.
constexpr int kTitle = 8212;
constexpr int kSeparator = 8213;
constexpr int kDialButton = 8214;
constexpr int kStatusPicture = 8215;
constexpr int kCurrentLabels = 8216;
constexpr int kCurrentFigures = 8217;
constexpr int kAddress = 8224;
constexpr int kTodayLabels = 8225;
constexpr int kTodayFigures = 8226;
constexpr int kMonthLabels = 8227;
constexpr int kMonthFigures = 8228;
constexpr int kPlanMonth = 8229;
constexpr int kSessionPicture = 8230;
constexpr int kPlanCost = 8231;
constexpr int kSessionLine = 8232;
constexpr int kConnList = 8233;
constexpr int kPlanForecast = 8234;
constexpr int kUsageBar = 8240;
constexpr int kSessionLabels = 8241;
constexpr int kHangUpButton = 8242;
constexpr int kSessionFigures = 8243;
constexpr int kWelcomeLink = 8258;
constexpr int kWelcomeText = 8259;
constexpr int kWelcomePicture = 8260;

}  // namespace mainwnd
