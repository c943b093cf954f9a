// Expansion and plan evaluation against the real model, on a private device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "config/DisplayTemplate.h"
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

}  // namespace
