// Alarms, the month-end forecast and the plan comparison: the rules on
// hand-made figures, then the watch and the comparison on a real model
// with history files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/DamagedFiles.h"
#include "tariff/AlarmRules.h"
#include "tariff/CAlarmWatch.h"
#include "tariff/PlanCompare.h"
#include "tariff/PlanForecast.h"
#include "tariff/UnitCode.h"
#include "tests/history/ReportFixture.h"

namespace {

using reporttest::Local;
using reporttest::Rec;

constexpr std::uint32_t kMB = 1024 * 1024;

// 1000 MB for 50 元, each further MB 1 元, settling on the 31st.
TariffPlan VolumePlan(int alarm = 0) {
  TariffPlan p;
  SetPlanText(p.name, u"大包");
  p.FreeFlow = 1000;
  p.FreeFlowR = kUnitMB;
  p.FreeMoney = 50;
  p.FreeMoneyR = kUnitYuan;
  p.OverBy = kOverByFlow;
  p.OverFlow = 1;
  p.OverFlowR = kUnitMB;
  p.OverFlowCost = 1;
  p.OverFlowCostR = kUnitYuan;
  p.CountDay = 31;
  p.AlermFlow = alarm;
  return p;
}

PlanUsage UsedMb(double mb, std::int64_t at) {
  PlanUsage u;
  u.referenceTime = at;
  u.received = mb;
  return u;
}

class ForecastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "CST-8", 1);
    tzset();
  }
};

// The period of settlement day 31 seen in February 2027 runs from 31 January
// to 28 February: 28 days.
TEST_F(ForecastTest, PaceAndDailyAllowanceAcrossAShortMonth) {
  struct Case {
    std::int64_t at;
    double usedMb;
    bool paceKnown;
    double atEndMb;
    double atEndCost;
    std::int64_t daysLeft;
    double dailyMb;
  } cases[] = {
      // Six hours in: no pace yet; the 900 MB left spread over 28 days.
      {Local(2027, 1, 31, 6), 100, false, 100, 0, 28, 900.0 / 28},
      // Half-way: 400 MB heads for 800 MB, within the fee.
      {Local(2027, 2, 14), 400, true, 800, 50, 14, 600.0 / 14},
      // Half a day before the end: 990 MB heads for 1008 MB, 8 MB over.
      {Local(2027, 2, 27, 12), 990, true, 1008, 58, 1, 10},
      // Past the allowance nothing is left to spend.
      {Local(2027, 2, 20), 1200, true, 1200.0 * 28 / 20, 50 + 1200.0 * 28 / 20 - 1000, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usedMb);
    PlanForecast f;
    ASSERT_TRUE(ForecastPlan(VolumePlan(), UsedMb(c.usedMb, c.at), f));
    EXPECT_EQ(f.periodStart, Local(2027, 1, 31));
    EXPECT_EQ(f.periodEnd, Local(2027, 2, 28));
    EXPECT_EQ(f.paceKnown, c.paceKnown);
    if (c.paceKnown) {
      EXPECT_NEAR(UsedData(f.atEnd), c.atEndMb, 1e-9);
      EXPECT_NEAR(f.atEnd.cost, c.atEndCost, 1e-9);
    }
    EXPECT_TRUE(f.dailyKnown);
    EXPECT_EQ(f.daysLeft, c.daysLeft);
    EXPECT_NEAR(f.dailyData, c.dailyMb, 1e-9);
  }
}

TEST_F(ForecastTest, PlanWithoutAllowanceHasNoDailyFigure) {
  TariffPlan p = VolumePlan();
  p.FreeFlow = 0;
  PlanForecast f;
  ASSERT_TRUE(ForecastPlan(p, UsedMb(5, Local(2027, 2, 14)), f));
  EXPECT_FALSE(f.dailyKnown);
  EXPECT_TRUE(f.paceKnown);
}

TEST(AlarmRules, PlanShareThenUsedUp) {
  struct Case {
    int alarm;
    double usedMb;
    std::vector<AlarmKind> due;
  } cases[] = {
      {80, 799, {}},
      {80, 800, {AlarmKind::PlanFlow}},
      {80, 1000, {AlarmKind::PlanFlow, AlarmKind::PlanFlowUsedUp}},
      {100, 1000, {AlarmKind::PlanFlowUsedUp}},  // one occasion, one warning
      {120, 1100, {AlarmKind::PlanFlowUsedUp}},
      {120, 1200, {AlarmKind::PlanFlowUsedUp, AlarmKind::PlanFlow}},
      {0, 5000, {}},  // off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alarm << "% at " << c.usedMb);
    std::vector<AlarmWarning> due;
    PlanAlarmsDue(VolumePlan(c.alarm), UsedMb(c.usedMb, 0), 77, due);
    std::vector<AlarmKind> kinds;
    for (const AlarmWarning& w : due) {
      kinds.push_back(w.kind);
      EXPECT_EQ(w.since, 77);
      EXPECT_EQ(w.subject, u"大包");
    }
    EXPECT_EQ(kinds, c.due);
  }
  std::vector<AlarmWarning> due;
  PlanAlarmsDue(VolumePlan(80), UsedMb(800, 0), 0, due);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].text, u"资费 大包 本期流量已达包月流量的80%");
}

TEST(AlarmRules, PlanWithoutAllowanceAndSettingsAlarms) {
  TariffPlan feeOnly = VolumePlan(80);
  feeOnly.FreeFlow = 0;
  feeOnly.AlermOnline = 50;  // no included time either
  std::vector<AlarmWarning> due;
  PlanAlarmsDue(feeOnly, UsedMb(1e6, 0), 0, due);
  EXPECT_TRUE(due.empty());

  DayAlarmDue(100LL * kMB - 1, 100, 5, due);
  EXPECT_TRUE(due.empty());
  DayAlarmDue(100LL * kMB, 100, 5, due);
  SessionAlarmDue(u"My_Net", 9, 30 * 60 - 1, 30, due);
  SessionAlarmDue(u"My_Net", 9, 30 * 60, 30, due);
  SessionAlarmDue(u"My_Net", 9, 1e6, 0, due);  // off
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].kind, AlarmKind::DayFlow);
  EXPECT_EQ(due[0].text, u"今日流量已超过100MB");
  EXPECT_EQ(due[1].kind, AlarmKind::SessionTime);
  EXPECT_EQ(due[1].subject, u"My_Net");
  EXPECT_EQ(due[1].since, 9);
}

class AlarmModelTest : public reporttest::ReportFixture {
 protected:
  void AddAlarmPlan() {
    TariffPlan p = VolumePlan(80);
    SetPlanText(p.name, u"月包");
    p.FreeFlow = 100;
    p.CountDay = 1;
    SetPlanText(p.Connection[0], u"cmnet");
    ASSERT_EQ(model_->Plans()->Add(p), 1);
  }
  // A new program on the same files: the model reads the history afresh.
  CAlarmWatch& Restart() {
    watch_.reset();
    model_ = std::make_unique<CDataCenter>(reporttest::kDir, 0);
    model_->AddConnection(u"cmnet");
    model_->AddConnection(u"cmwap");
    watch_ = std::make_unique<CAlarmWatch>(*model_);
    return *watch_;
  }
  void TearDown() override {
    watch_.reset();
    ReportFixture::TearDown();
  }
  std::vector<AlarmKind> Check(CAlarmWatch& watch, std::int64_t now) {
    std::vector<AlarmKind> kinds;
    for (const AlarmWarning& w : watch.Check(now)) kinds.push_back(w.kind);
    return kinds;
  }
  std::unique_ptr<CAlarmWatch> watch_;
};

// Each alarm is given once per period, a restart within the period does not
// give it again, and the next period starts afresh. Sessions are written
// behind the model's back, so each step starts the program again.
TEST_F(AlarmModelTest, OncePerPeriodAcrossARestart) {
  AddAlarmPlan();
  const std::int64_t now = Local(2027, 3, 15, 12);
  Commit(u"cmnet", Rec(Local(2027, 3, 2), 70 * kMB, 0, 60));
  EXPECT_TRUE(Check(Restart(), now).empty());
  Commit(u"cmnet", Rec(Local(2027, 3, 3), 15 * kMB, 0, 60));
  CAlarmWatch& watch = Restart();
  EXPECT_EQ(Check(watch, now), std::vector<AlarmKind>{AlarmKind::PlanFlow});
  EXPECT_TRUE(Check(watch, now + 10).empty());
  EXPECT_TRUE(Check(Restart(), now + 20).empty());
  Commit(u"cmnet", Rec(Local(2027, 3, 4), 20 * kMB, 0, 60));
  EXPECT_EQ(Check(Restart(), now + 30), std::vector<AlarmKind>{AlarmKind::PlanFlowUsedUp});
  EXPECT_TRUE(Check(Restart(), now + 40).empty());

  // April: 90 MB at once is past the share only.
  Commit(u"cmnet", Rec(Local(2027, 4, 2), 90 * kMB, 0, 60));
  EXPECT_EQ(Check(Restart(), Local(2027, 4, 10)), std::vector<AlarmKind>{AlarmKind::PlanFlow});
}

// A damaged log is kept aside, not written over: the warning is given
// again (nothing tells it was given before) and a fresh log remembers it.
TEST_F(AlarmModelTest, ADamagedLogIsKeptAsideBeforeItIsReplaced) {
  AddAlarmPlan();
  const std::string dir = root_ + "/Program Files/Bytrove/";
  const std::string garbage = "<Alarms><Warned Kind=\"1\" Subj";
  std::ofstream(dir + "alarms.xml", std::ios::binary) << garbage;
  Commit(u"cmnet", Rec(Local(2027, 3, 2), 85 * kMB, 0, 60));
  const std::int64_t now = Local(2027, 3, 15, 12);
  TakeDamagedFileNotes();
  CAlarmWatch& watch = Restart();
  // Named as the program starts, when the notice of damaged files is given.
  const std::vector<DamagedFileNote> notes = TakeDamagedFileNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].path, std::u16string(reporttest::kDir) + u"alarms.xml");
  EXPECT_EQ(Check(watch, now), std::vector<AlarmKind>{AlarmKind::PlanFlow});
  std::vector<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("alarms.xml.damaged-")) copies.push_back(entry.path());
  ASSERT_EQ(copies.size(), 1u);
  std::ifstream copy(copies[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), garbage);
  EXPECT_TRUE(Check(Restart(), now + 10).empty()) << "the fresh log forgot the warning";
}

// A first look past both thresholds gives one warning, the worse news,
// and the daily alarm of the settings counts every connection.
TEST_F(AlarmModelTest, WorstNewsAndTheDailyAlarm) {
  AddAlarmPlan();
  model_->SetAlarms(1, 50, 0, 0);
  const std::int64_t now = Local(2027, 3, 15, 12);
  Commit(u"cmnet", Rec(Local(2027, 3, 15, 1), 110 * kMB, 0, 60));
  CAlarmWatch watch(*model_);
  std::vector<AlarmWarning> shown = watch.Check(now);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, AlarmKind::PlanFlowUsedUp);
  EXPECT_EQ(shown[1].kind, AlarmKind::DayFlow);
  EXPECT_TRUE(watch.Check(now).empty());
}

// The comparison prices the shown plan's usage with every plan: the fixtures
// are the evaluation examples (21 MB on 20 MB for 20 元 at 1 分 a KB costs
// 30.24 元; 11 h on 10 h at 10 分 a minute costs 26 元).
TEST(PlanCompare, PricesOneUsageWithEachPlan) {
  TariffPlan flow;
  flow.FreeFlow = 20;
  flow.FreeFlowR = kUnitMB;
  flow.FreeMoney = 20;
  flow.FreeMoneyR = kUnitYuan;
  flow.OverBy = kOverByFlow;
  flow.OverFlow = 1;
  flow.OverFlowR = kUnitKB;
  flow.OverFlowCost = 1;
  flow.OverFlowCostR = kUnitFen;
  TariffPlan time;
  time.FreeOnline = 10;
  time.FreeOnlineR = kUnitHour;
  time.FreeMoney = 20;
  time.FreeMoneyR = kUnitYuan;
  time.OverBy = kOverByOnline;
  time.OverOnline = 1;
  time.OverOnlineR = kUnitMinute;
  time.OverOnlineCost = 10;
  time.OverOnlineCostR = kUnitFen;
  TariffPlan fee;  // 30 元 in 角, nothing charged beyond
  fee.FreeMoney = 300;
  fee.FreeMoneyR = kUnitJiao;

  PlanComparisonUsage usage;
  usage.soFar.received = 21.0 * kMB;
  usage.soFar.online = 11 * 3600;
  usage.lastPeriod.received = 20.0 * kMB;
  usage.lastPeriod.online = 10 * 3600;
  usage.paceKnown = true;
  usage.forecast.received = 22.0 * kMB;
  usage.forecast.online = 12 * 3600;

  const PlanCostRow f = PricePlanOn(flow, usage);
  EXPECT_NEAR(f.soFar, 30.24, 1e-9);
  EXPECT_NEAR(f.lastPeriod, 20, 1e-9);
  EXPECT_NEAR(f.forecast, 40.48, 1e-9);
  const PlanCostRow t = PricePlanOn(time, usage);
  EXPECT_NEAR(t.soFar, 26, 1e-9);
  EXPECT_NEAR(t.lastPeriod, 20, 1e-9);
  EXPECT_NEAR(t.forecast, 32, 1e-9);
  const PlanCostRow c = PricePlanOn(fee, usage);
  EXPECT_NEAR(c.soFar, 300, 1e-9);
  EXPECT_EQ(c.moneyUnit, kUnitJiao);
}

// On the model: this period, the last full one and the forecast come from
// the shown plan's connections and settlement day, whichever plan prices them.
TEST_F(AlarmModelTest, ComparesOnTheShownPlansConnections) {
  AddAlarmPlan();  // 100 MB for 50 元 on cmnet, 1 元 per MB beyond
  TariffPlan other = VolumePlan();
  SetPlanText(other.name, u"小包");
  other.FreeFlow = 50;
  other.FreeMoney = 30;
  other.CountDay = 10;  // its own day does not matter here
  SetPlanText(other.Connection[0], u"cmwap");
  ASSERT_EQ(model_->Plans()->Add(other), 1);
  Commit(u"cmnet", Rec(Local(2027, 2, 20), 120 * kMB, 0, 60));  // last period
  Commit(u"cmnet", Rec(Local(2027, 3, 2), 60 * kMB, 0, 60));
  Commit(u"cmwap", Rec(Local(2027, 3, 2), 999 * kMB, 0, 60));  // not the shown plan's

  std::vector<PlanCostRow> rows;
  ASSERT_TRUE(ComparePlans(*model_, 0, Local(2027, 3, 11), rows));  // 10 of 31 days
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, u"月包");
  EXPECT_NEAR(rows[0].soFar, 50, 1e-9);
  EXPECT_NEAR(rows[0].lastPeriod, 70, 1e-9);
  EXPECT_TRUE(rows[0].forecastKnown);
  EXPECT_NEAR(rows[0].forecast, 50 + 60 * 3.1 - 100, 1e-6);
  EXPECT_EQ(rows[1].name, u"小包");
  EXPECT_NEAR(rows[1].soFar, 40, 1e-9);
  EXPECT_NEAR(rows[1].lastPeriod, 100, 1e-9);
  EXPECT_NEAR(rows[1].forecast, 30 + 60 * 3.1 - 50, 1e-6);
  EXPECT_FALSE(ComparePlans(*model_, 2, Local(2027, 3, 11), rows));
}

}  // namespace
