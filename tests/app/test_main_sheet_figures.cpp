// The plan page's usage bar: when an expanded share moves it, its label and
// its colour; and the month line's form for each kind of allowance.
#include <gtest/gtest.h>

#include <string>

#include "app/CMainWindowFigures.h"
#include "tariff/PlanStore.h"

namespace {

TEST(MainSheetFigures, UsageBarMovesOnlyForVisibleChanges) {
  struct Case {
    const char16_t* share;
    double current;
    const char16_t* currentLabel;
    bool moves;
    double pos;
  } cases[] = {
      {u"", 42, u"42.0%", true, 0},                         // no allowance: empty, with its label
      {u"42.1%", 42, u"42.0%", false, 0},                   // within 0.1: left alone
      {u"41.9%", 42, u"42.0%", false, 0},
      {u"42.2%", 42, u"42.0%", true, 42.2},                 // beyond, either way
      {u"41.8%", 42, u"42.0%", true, 41.8},
      {u"0.0%", 0, figures::kNoAllowance, true, 0},         // a share replaces the no-allowance label
      {u"150.0%", 100, u"150.0%", true, 150},               // the bar stops at 100, the label does not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos + c.current);
    auto update = figures::UsageBarUpdate(c.share, c.current, c.currentLabel);
    ASSERT_EQ(update.has_value(), c.moves);
    if (!update) continue;
    EXPECT_DOUBLE_EQ(update->pos, c.pos);
    EXPECT_EQ(update->label, *c.share ? std::u16string(c.share) : std::u16string(figures::kNoAllowance));
  }
}

TEST(MainSheetFigures, UsageBarTurnsRedPastTheAllowance) {
  EXPECT_EQ(figures::UsageBarTextColour(u"100.0%"), 0u);
  EXPECT_EQ(figures::UsageBarTextColour(u"100.1%"), 255u);
  EXPECT_EQ(figures::UsageBarTextColour(u""), 0u);
}

TEST(MainSheetFigures, MonthLineNamesTheAllowanceThePlanHas) {
  TariffPlan plan;
  SetPlanText(plan.name, u"P");
  EXPECT_EQ(figures::PlanMonthFigures(plan), u"当月流量：<资费_P_当月流量>\n当月时长：<资费_P_当月时长>");
  plan.FreeOnline = 30;
  EXPECT_EQ(figures::PlanMonthFigures(plan),
            u"当月流量：<资费_P_当月流量>\n当月时长：<资费_P_当月时长> / <资费_P_包月时长>");
  plan.FreeFlow = 50;  // a data allowance comes first; the time then in hours
  EXPECT_EQ(figures::PlanMonthFigures(plan),
            u"当月流量：<资费_P_当月流量> / <资费_P_包月流量>\n当月时长：<资费_P_当月时长_小时>");
}

}  // namespace
