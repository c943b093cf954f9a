// Expansion and plan evaluation against the real model, on a private device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "config/DisplayTemplate.h"
#include "history/CReportRows.h"
#include "history/CReportSource.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"
#include "tariff/PlanEvaluation.h"
#include "tariff/PlanStore.h"
#include "tariff/UnitCode.h"

namespace {

constexpr char16_t kDir[] = u"\\Program Files\\Bytrove\\";

class ExpandModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    char tmpl[] = "/tmp/bytrove-expand-XXXXXX";
    root_ = mkdtemp(tmpl);
    plat::SetDeviceRootForTest(root_);
    plat::CreateDirectory(u"\\Program Files");
    plat::CreateDirectory(kDir);
  }
  void TearDown() override {
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }
  std::string root_;
};

TEST_F(ExpandModelTest, DefaultTemplatesAgainstTheModel) {
  CDataCenter model(kDir, 0);
  model.AddConnection(u"CMNET");
  model.AddConnection(u"WiFi");
  const std::u16string connected = CSettings::DefaultTodayItem().connected;
  const std::u16string disconnect = CSettings::DefaultTodayItem().disconnect;
  EXPECT_EQ(plat::WideToUtf8(Expand(connected, model)), "\n\n");
  EXPECT_EQ(plat::WideToUtf8(Expand(disconnect, model)), "");

  const std::int64_t now = plat::Now();
  model.StartSession(u"CMNET", now - 10, 0x0100000A);
  model.UpdateSession(u"CMNET", 1048576, 1024);
  model.StartSession(u"WiFi", now - 10, 0x0200000A);
  model.UpdateSession(u"WiFi", 500, 0);
  const std::string text = plat::WideToUtf8(Expand(connected, model));
  EXPECT_EQ(text.substr(0, text.find("发送")),
            "CMNET 1MB 月 1MB\n"
            "WiFi 500B 月 500B\n");
  EXPECT_NE(text.find("IP地址 10.0.0.1 速度 1.00 m/s\nIP地址 10.0.0.2 速度 500 b/s"), std::string::npos) << text;

  // A finished session is rounded up when it closes; the latest one wins.
  model.EndSession(u"WiFi");
  EXPECT_EQ(plat::WideToUtf8(Expand(u"<上次连接_名称> <上次连接_上次连接流量_B>", model)), "WiFi 1024B");
}

TEST_F(ExpandModelTest, PlansAreEvaluatedThroughTheModel) {
  CDataCenter model(kDir, 0);
  model.AddConnection(u"CMNET");
  ASSERT_NE(model.Plans(), nullptr);
  TariffPlan plan;
  SetPlanText(plan.name, u"Plan");
  SetPlanText(plan.Connection[0], u"cmnet");
  plan.FreeFlow = 1;
  plan.FreeFlowR = kUnitMB;
  plan.FreeMoney = 10;
  plan.FreeMoneyR = kUnitYuan;
  plan.CountDay = 1;
  plan.OverBy = kOverByFlow;
  plan.OverFlow = 1;
  plan.OverFlowR = kUnitMB;
  plan.OverFlowCost = 5;
  plan.OverFlowCostR = kUnitYuan;
  model.Lock();
  ASSERT_EQ(model.Plans()->Add(plan), 1);
  plan.FreeMoney = 99;
  SetPlanText(plan.name, u"plan");  // same name ignoring case: the last one counts
  ASSERT_EQ(model.Plans()->Add(plan), 1);
  model.Unlock();

  model.StartSession(u"CMNET", plat::Now() - 5, 0);
  model.UpdateSession(u"CMNET", 2 * 1048576, 0);
  PlanUsage usage;
  usage.referenceTime = plat::Now();
  TariffPlan evaluated;
  ASSERT_EQ(EvaluatePlanByName(model, u"PLAN", usage, &evaluated), 1);
  EXPECT_EQ(evaluated.FreeMoney, 99);
  EXPECT_DOUBLE_EQ(UsedData(usage), 2.0);
  EXPECT_DOUBLE_EQ(usage.cost, 99 + 5);
  ASSERT_EQ(EvaluatePlan(model, 0, usage), 1);
  EXPECT_DOUBLE_EQ(usage.cost, 10 + 5);
  PlanUsage untouched;
  untouched.cost = -1;
  EXPECT_EQ(EvaluatePlan(model, 2, untouched), 0);
  EXPECT_EQ(EvaluatePlanByName(model, u"none", untouched), 0);
  EXPECT_EQ(untouched.cost, -1);

  EXPECT_EQ(plat::WideToUtf8(Expand(u"<资费_Plan_当月流量> / <资费_Plan_包月流量> <资费_Plan_当月费用>", model)),
            "2MB / 1MB 104.00元");  // by name, the last match counts
}

// A connection whose name holds "_" shows in the default Today item like
// any other, before and after its session.
TEST_F(ExpandModelTest, NamesWithUnderscoresExpandInTheDefaultTodayItem) {
  CDataCenter model(kDir, 0);
  model.SetMonitor(0, 0, 0, 0);
  model.AddConnection(u"My_Net");
  model.AddConnection(u"My");
  model.StartSession(u"My_Net", plat::Now() - 10, 0x0100000A);
  model.UpdateSession(u"My_Net", 1048576, 0);
  const std::string text = plat::WideToUtf8(Expand(CSettings::DefaultTodayItem().connected, model));
  EXPECT_EQ(text.substr(0, text.find('\n')), "My_Net 1MB 月 1MB") << text;
  EXPECT_EQ(plat::WideToUtf8(Expand(u"<连接_my_net_当日流量_B>|<连接_My_名称>|<连接_My_Net>", model)),
            "1048576B|My|");
  model.EndSession(u"My_Net");
  EXPECT_EQ(plat::WideToUtf8(Expand(u"<上次连接_名称> <上次连接_上次连接流量_B>", model)), "My_Net 1048576B");

  // A plan's name may hold "_" too: the plan page's figures name it so.
  TariffPlan plan;
  SetPlanText(plan.name, u"My_Net 50%");
  SetPlanText(plan.Connection[0], u"My_Net");
  plan.FreeFlow = 10;
  plan.FreeFlowR = kUnitMB;
  plan.FreeMoneyR = kUnitYuan;
  plan.CountDay = 1;
  ASSERT_EQ(model.Plans()->Add(plan), 1);
  EXPECT_EQ(plat::WideToUtf8(Expand(u"<资费_My_Net 50%_名称>|<资费_my_net 50%_包月流量>|<资费_My_当月流量>", model)),
            "My_Net 50%|10MB|");
}

// A month of 20 GiB in sessions of 5 GiB (each one past 4 GiB, the
// interface counters wrapping between samples), and an open session past
// 4 GiB: day, month, plan usage and cost, report total and template text
// agree with the file and with what moved.
TEST_F(ExpandModelTest, TwentyGibibytesInAMonthReadInFullEverywhere) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  CDataCenter model(kDir, 0);
  model.SetMonitor(0, 0, 0, 0);
  model.AddConnection(u"CMNET");
  // Counters move 2 GiB per sample, wrapping at 2^32 as the interface's do.
  auto move = [&](std::uint64_t bytes) {
    std::uint64_t raw = 0;
    for (std::uint64_t done = 0; done < bytes;) {
      const std::uint64_t step = std::min<std::uint64_t>(2 * kGiB, bytes - done);
      done += step;
      raw += step;
      ASSERT_EQ(model.UpdateSession(u"CMNET", static_cast<std::uint32_t>(raw), 1000), 1);
    }
  };
  for (int i = 0; i < 4; ++i) {
    model.StartSession(u"CMNET", plat::Now(), 0);
    move(5 * kGiB);
    model.EndSession(u"CMNET");
  }
  model.StartSession(u"CMNET", plat::Now(), 0);
  move(4 * kGiB + kGiB / 2);

  const std::uint64_t closed = 20 * kGiB + 4 * 1000;
  const std::uint64_t open = 4 * kGiB + kGiB / 2 + 1000;
  HistoryRecord day, month, current;
  day.start = month.start = plat::Now();
  model.GetDayTotals(u"CMNET", &day);
  model.GetMonthTotals(u"CMNET", &month, 1);
  model.GetCurrentSession(u"CMNET", &current, nullptr, nullptr);
  EXPECT_EQ(current.received + current.sent, open);
  // The open session's first 4 GiB are committed already; with what is
  // still open they make the whole.
  HistoryRecord openPart;
  model.GetOpenPart(u"CMNET", &openPart);
  EXPECT_EQ(day.received + day.sent + openPart.received + openPart.sent, closed + open);
  EXPECT_EQ(month.received + month.sent, day.received + day.sent);

  EXPECT_EQ(plat::WideToUtf8(Expand(u"<连接_CMNET_当日流量_B>|<连接_CMNET_当月流量_B>|<连接_CMNET_当前流量_B>", model)),
            std::to_string(closed + open) + "B|" + std::to_string(closed + open) + "B|" + std::to_string(open) + "B");

  TariffPlan plan;
  SetPlanText(plan.name, u"Big");
  SetPlanText(plan.Connection[0], u"CMNET");
  plan.FreeFlow = 10;
  plan.FreeFlowR = kUnitGB;
  plan.FreeMoney = 50;
  plan.FreeMoneyR = kUnitYuan;
  plan.CountDay = 1;
  plan.OverBy = kOverByFlow;
  plan.OverFlow = 1;
  plan.OverFlowR = kUnitGB;
  plan.OverFlowCost = 2;
  plan.OverFlowCostR = kUnitYuan;
  model.Lock();
  ASSERT_EQ(model.Plans()->Add(plan), 1);
  model.Unlock();
  PlanUsage usage;
  usage.referenceTime = plat::Now();
  ASSERT_EQ(EvaluatePlanByName(model, u"Big", usage), 1);
  const double usedGiB = static_cast<double>(closed + open) / static_cast<double>(kGiB);
  EXPECT_NEAR(UsedData(usage), usedGiB, 1e-9);
  EXPECT_NEAR(usage.cost, 50 + 2 * (usedGiB - 10), 1e-6);

  // The report lists closed sessions, each continued one as one row.
  model.EndSession(u"CMNET");
  std::vector<std::u16string> names;
  const auto entries = CReportSource(&model).Read(1, u"CMNET", day.start, day.start + 86399, names);
  ASSERT_EQ(entries.size(), 5u);
  CReportRows rows(kReportPerSession);
  for (const auto& e : entries) rows.Feed(e.record, u"CMNET");
  rows.Flush();
  EXPECT_EQ(rows.TotalFlow(), closed + open);
  EXPECT_EQ(entries[0].record.received, 5 * kGiB);
}

}  // namespace
