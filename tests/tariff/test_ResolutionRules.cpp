// The plan editor's checks, page by page, as tables of what the user types
// and what the page answers.
#include "tariff/CResolutionRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tariff/PlanStore.h"
#include "tariff/UnitCode.h"

namespace {

// Puts the connection names into consecutive slots starting at 0; slots that are not named keep
// the default-constructed value.
TariffPlan Plan(std::u16string_view name, std::int32_t countDay, std::initializer_list<std::u16string_view> conns) {
  TariffPlan p;
  SetPlanText(p.name, name);
  p.CountDay = countDay;
  int slot = 0;
  for (auto c : conns) SetPlanText(p.Connection[slot++], c);
  return p;
}

// A field is accepted only when its text parses to a non-negative 32-bit value whose decimal form
// reads back as the same text; empty text reads as 0. This rejects "007", "+5", "-0" and text with
// spaces. "2147483648" clamps to 2147483647, which prints differently, so it is refused too.
TEST(ResolutionRules, CountFieldsAcceptOnlyTextThatReadsBackUnchanged) {
  struct Case {
    std::u16string text;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {u"", true, 0},          {u"0", true, 0},          {u"100", true, 100},
      {u"2147483647", true, 2147483647},
      {u"1.5", false, 0},      {u"abc", false, 0},       {u"007", false, 0},
      {u"-5", false, 0},       {u"-0", false, 0},        {u"+5", false, 0},
      {u" 5", false, 0},       {u"5 ", false, 0},        {u"12a", false, 0},
      {u"2147483648", false, 0},  // past the 32-bit range it clamps and reads back differently
      {u"99999999999", false, 0}, {u"５", false, 0},     // full-width digits are not digits
  };
  for (const Case& c : cases) {
    // -77 is a sentinel: a refused field must leave the output untouched.
    std::int32_t value = -77;
    EXPECT_EQ(ReadCountField(c.text, value), c.ok) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(value, c.ok ? c.value : -77) << std::string(c.text.begin(), c.text.end());
  }
}

// Checks run in a fixed order: name, flow, online, both allowances given, money, then money
// without an allowance. Each case makes a later field bad as well, to show that only the first
// problem is reported. An allowance of "0" counts as none: "0" with money "20" is refused, while
// money "0" or empty with no allowance passes.
TEST(ResolutionRules, NamePageReportsTheFirstProblemInOrder) {
  struct Case {
    CResolutionNameFields fields;
    std::u16string message;
  } cases[] = {
      {{u"", u"x", u"x", u"x"}, u"资费标准名称不能为空"},
      {{u"包月", u"1.5", u"x", u"x"}, u"包月流量必须为正整数"},
      {{u"包月", u"abc", u"", u""}, u"包月流量必须为正整数"},
      {{u"包月", u"007", u"", u""}, u"包月流量必须为正整数"},
      {{u"包月", u"", u"1h", u"x"}, u"包月时长必须是正整数"},
      {{u"包月", u"100", u"10", u"x"}, u"包月流量或包月时长最多只能设置一个!"},
      {{u"包月", u"100", u"", u"-1"}, u"包月费用必须是正整数"},
      {{u"包月", u"", u"0", u"20"}, u"无包月流量或时长时费用必须为空！"},
      {{u"包月", u"", u"", u"0"}, u""},
      {{u"包月", u"", u"", u""}, u""},
      {{u"包月", u"30", u"", u"20"}, u""},
  };
  for (const Case& c : cases) {
    TariffPlan plan;
    // 99 is a marker; a refused page must not overwrite it.
    plan.FreeFlow = 99;
    TariffPlan before = plan;
    EXPECT_EQ(CheckNameFields(c.fields, plan), c.message);
    // A refused page changes nothing.
    if (!c.message.empty()) {
      EXPECT_EQ(plan.FreeFlow, before.FreeFlow);
    }
  }
}

// OverBy becomes flow when a flow allowance is given and online when a time allowance is given.
// With neither allowance it keeps whatever it held before; the "0" row shows that zeros count as
// neither. The three unit codes are stored whatever the figures are.
TEST(ResolutionRules, NamePageStoresFiguresUnitsAndWhatOverageCountsBy) {
  struct Case {
    std::u16string flow, online, money;
    std::int32_t overByBefore, overBy;
  } cases[] = {
      {u"30", u"", u"20", 0, kOverByFlow},
      {u"", u"10", u"5", kOverByFlow, kOverByOnline},
      {u"", u"", u"", kOverByOnline, kOverByOnline},  // no allowance: left as it was
      {u"0", u"0", u"0", 0, 0},
  };
  for (const Case& c : cases) {
    TariffPlan plan;
    plan.OverBy = c.overByBefore;
    // The fields in order: name, flow, online and money text, then the flow, online and money unit
    // codes.
    CResolutionNameFields f{u"校园卡", c.flow, c.online, c.money, kUnitMB, kUnitHour, kUnitYuan};
    ASSERT_EQ(CheckNameFields(f, plan), u"");
    EXPECT_EQ(PlanText(plan.name), u"校园卡");
    EXPECT_EQ(plan.OverBy, c.overBy);
    EXPECT_EQ(plan.FreeFlowR, kUnitMB);
    EXPECT_EQ(plan.FreeOnlineR, kUnitHour);
    EXPECT_EQ(plan.FreeMoneyR, kUnitYuan);
  }
  // An empty online field is stored as 0, beside the parsed flow and money figures.
  TariffPlan plan;
  ASSERT_EQ(CheckNameFields({u"a", u"30", u"", u"20", kUnitGB, kUnitDay, kUnitJiao}, plan), u"");
  EXPECT_EQ(plan.FreeFlow, 30);
  EXPECT_EQ(plan.FreeOnline, 0);
  EXPECT_EQ(plan.FreeMoney, 20);
  EXPECT_EQ(plan.FreeFlowR, kUnitGB);
}

// The second argument is the edited plan's position in the list, with -1 for a new plan. The plan
// at that position is skipped, so keeping one's own name passes, while matching any other plan's
// name is refused. The comparison is exact, so a trailing space makes the names differ.
TEST(ResolutionRules, RenamingOntoAnotherPlanIsRefusedButKeepingOnesOwnNamePasses) {
  const std::vector<TariffPlan> plans{Plan(u"包月30", 1, {}), Plan(u"校园卡", 1, {})};
  TariffPlan edited = plans[1];
  EXPECT_EQ(CheckNameClash(edited, 1, plans), u"");
  SetPlanText(edited.name, u"包月30");
  EXPECT_EQ(CheckNameClash(edited, 1, plans), u"同名资费已存在!");
  EXPECT_EQ(CheckNameClash(edited, -1, plans), u"同名资费已存在!");
  SetPlanText(edited.name, u"包月30 ");  // exact comparison
  EXPECT_EQ(CheckNameClash(edited, -1, plans), u"");
  // Plans read from a file may share an id (0 when it was missing): the
  // editor tells plans apart by their place in the list instead.
  TariffPlan fresh = Plan(u"校园卡", 1, {});
  // This plan has the same name as plans[1] and is checked as a new plan, so it clashes even
  // though nothing links it to that entry.
  EXPECT_EQ(CheckNameClash(fresh, -1, plans), u"同名资费已存在!");
}

// More than 10 names and no names are both refused, and a refused check leaves the slots as they
// were. An accepted list rewrites every slot: its names fill the slots from 0 and the remaining
// slots are cleared.
TEST(ResolutionRules, ConnectionsPageTakesOneToTenNamesIntoSlotsFromZero) {
  std::vector<std::u16string> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back(u"GPRS" + std::u16string(1, char16_t(u'a' + i)));
  TariffPlan plan = Plan(u"p", 1, {u"old1", u"old2", u"old3"});
  EXPECT_EQ(CheckSelectedConnections(eleven, plan), u"一个资费标准最多只能统计10个连接");
  EXPECT_EQ(PlanText(plan.Connection[0]), u"old1");
  EXPECT_EQ(CheckSelectedConnections({}, plan), u"请选择资费标准统计的连接");
  eleven.pop_back();
  EXPECT_EQ(CheckSelectedConnections(eleven, plan), u"");
  EXPECT_EQ(PlanText(plan.Connection[9]), u"GPRSj");
  const std::vector<std::u16string> two{u"CMNET", u"CMWAP"};
  EXPECT_EQ(CheckSelectedConnections(two, plan), u"");
  EXPECT_EQ(PlanText(plan.Connection[0]), u"CMNET");
  EXPECT_EQ(PlanText(plan.Connection[1]), u"CMWAP");
  EXPECT_EQ(PlanText(plan.Connection[2]), u"");  // the old third name is gone
}

// A baseline that passes: a flow overage of 100 KB at 5 分, a time step of 0 with an empty cost,
// and the given settlement day. Each case changes one or two fields away from it.
CResolutionOverageFields Overage(std::u16string day) {
  CResolutionOverageFields f;
  f.byFlow = true;
  f.flowStep = u"100";
  f.flowCost = u"5";
  f.onlineStep = u"0";
  f.onlineCost = u"";
  f.flowStepUnit = kUnitKB;
  f.flowCostUnit = kUnitFen;
  f.onlineStepUnit = kUnitMinute;
  f.onlineCostUnit = kUnitFen;
  f.countDay = std::move(day);
  return f;
}

// Fields are checked in this order: flow step, flow cost, time step, time cost, then day. Where a
// case also spoils a later field, only the earlier message appears. For the day, empty, 0, 32 and
// a value too long to hold all give the date message, while non-digits and "-1" give the integer
// message. Unlike the count fields, "01" is accepted as day 1.
TEST(ResolutionRules, OveragePageChecksFieldsInOrderAndTheSettlementDay) {
  struct Case {
    void (*edit)(CResolutionOverageFields&);
    std::u16string message;
  } cases[] = {
      {[](CResolutionOverageFields& f) { f.flowStep = u"1.5"; f.flowCost = u"x"; }, u"流量超出部分必须为正整数"},
      {[](CResolutionOverageFields& f) { f.flowCost = u"x"; f.onlineStep = u"x"; }, u"流量超出价格部分必须为正整数"},
      {[](CResolutionOverageFields& f) { f.onlineStep = u"-3"; }, u"时长超出部分必须为正整数"},
      {[](CResolutionOverageFields& f) { f.onlineCost = u"08"; f.countDay = u"x"; }, u"时长超出价格部分必须为正整数"},
      {[](CResolutionOverageFields& f) { f.countDay = u"0"; }, u"错误的结算日期"},
      {[](CResolutionOverageFields& f) { f.countDay = u"32"; }, u"错误的结算日期"},
      {[](CResolutionOverageFields& f) { f.countDay = u""; }, u"错误的结算日期"},
      {[](CResolutionOverageFields& f) { f.countDay = u"99999999999999"; }, u"错误的结算日期"},
      {[](CResolutionOverageFields& f) { f.countDay = u"1a"; }, u"结算日期必须是正整数"},
      {[](CResolutionOverageFields& f) { f.countDay = u"-1"; }, u"结算日期必须是正整数"},
      {[](CResolutionOverageFields& f) { f.countDay = u"31"; }, u""},
      {[](CResolutionOverageFields& f) { f.countDay = u"01"; }, u""},
  };
  for (const Case& c : cases) {
    CResolutionOverageFields f = Overage(u"15");
    c.edit(f);
    TariffPlan plan;
    EXPECT_EQ(CheckOverageFields(f, plan), c.message) << std::string(f.countDay.begin(), f.countDay.end());
    if (!c.message.empty()) {
      // A refused page leaves CountDay at its default of 0.
      EXPECT_EQ(plan.CountDay, 0);
    }
  }
}

// The alarms are shares of the allowance the name page set, 0 to 1000 %;
// a plan without that allowance keeps no alarm of its kind.
TEST(ResolutionRules, OveragePageChecksAndStoresTheAlarms) {
  // The stored alarms are checked for every row, including refused rows, which must leave both at
  // 0. "080" is refused just as a count field would be. The last row enters both alarms without
  // any allowance; the page passes and stores neither.
  struct Case {
    std::int32_t freeFlow, freeOnline;
    std::u16string flowAlarm, onlineAlarm;
    std::u16string message;
    std::int32_t storedFlow, storedOnline;
  } cases[] = {
      {100, 0, u"80", u"", u"", 80, 0},
      {100, 0, u"", u"", u"", 0, 0},
      {100, 0, u"1000", u"", u"", 1000, 0},
      {100, 0, u"1001", u"", u"流量提醒必须为0到1000之间的整数", 0, 0},
      {100, 0, u"8.5", u"", u"流量提醒必须为0到1000之间的整数", 0, 0},
      {100, 0, u"080", u"", u"流量提醒必须为0到1000之间的整数", 0, 0},
      {0, 10, u"", u"-1", u"时长提醒必须为0到1000之间的整数", 0, 0},
      {0, 10, u"", u"50", u"", 0, 50},
      {0, 0, u"80", u"50", u"", 0, 0},  // no allowance, no alarm
  };
  for (const Case& c : cases) {
    CResolutionOverageFields f = Overage(u"15");
    f.flowAlarm = c.flowAlarm;
    f.onlineAlarm = c.onlineAlarm;
    TariffPlan plan;
    plan.FreeFlow = c.freeFlow;
    plan.FreeOnline = c.freeOnline;
    EXPECT_EQ(CheckOverageFields(f, plan), c.message) << std::string(c.flowAlarm.begin(), c.flowAlarm.end());
    EXPECT_EQ(plan.AlermFlow, c.storedFlow);
    EXPECT_EQ(plan.AlermOnline, c.storedOnline);
  }
}

// OverBy is taken from the two options, and 0 when neither is set; it overwrites the marker 7. The
// figures and units are stored whichever option is set, and the time step of "0" is stored as 0.
TEST(ResolutionRules, OveragePageStoresFiguresUnitsOptionAndDay) {
  struct Case {
    bool byFlow, byOnline;
    std::int32_t overBy;
  } cases[] = {{true, false, kOverByFlow}, {false, true, kOverByOnline}, {false, false, 0}};
  for (const Case& c : cases) {
    CResolutionOverageFields f = Overage(u"21");
    f.byFlow = c.byFlow;
    f.byOnline = c.byOnline;
    TariffPlan plan;
    plan.OverBy = 7;
    ASSERT_EQ(CheckOverageFields(f, plan), u"");
    EXPECT_EQ(plan.OverBy, c.overBy);
    EXPECT_EQ(plan.CountDay, 21);
    EXPECT_EQ(plan.OverFlow, 100);
    EXPECT_EQ(plan.OverFlowR, kUnitKB);
    EXPECT_EQ(plan.OverFlowCost, 5);
    EXPECT_EQ(plan.OverFlowCostR, kUnitFen);
    EXPECT_EQ(plan.OverOnline, 0);
    EXPECT_EQ(plan.OverOnlineR, kUnitMinute);
    EXPECT_EQ(plan.OverOnlineCostR, kUnitFen);
  }
}

// A connection that another plan also counts must have the same settlement day. Matching ignores
// case, since "cmnet" meets "CMNET". Empty slots never match: the day-5 plan with only GPRS passes
// even though the first plan's slot 0 is empty. The message names the connection as the edited
// plan spells it, and the other plan by its name.
TEST(ResolutionRules, ASharedConnectionNeedsTheSameSettlementDay) {
  const std::vector<TariffPlan> plans{Plan(u"包月30", 1, {u"", u"CMNET"}), Plan(u"校园卡", 15, {u"CMWAP"})};
  struct Case {
    TariffPlan edited;
    int index;
    std::u16string message;
  } cases[] = {
      {Plan(u"新", 1, {u"cmnet"}), -1, u""},                  // same day: both may count it
      {Plan(u"新", 15, {u"GPRS", u"cmnet"}), -1, u"不能重复设置连接：\ncmnet 的结算日\n与资费：包月30 冲突"},
      {Plan(u"新", 5, {u"GPRS"}), -1, u""},                   // nothing shared
      {Plan(u"新", 5, {u"CMWAP"}), -1, u"不能重复设置连接：\nCMWAP 的结算日\n与资费：校园卡 冲突"},
      {Plan(u"校园卡", 20, {u"CMWAP"}), 1, u""},              // the plan itself does not count
  };
  for (const Case& c : cases) EXPECT_EQ(CheckConnectionConflict(c.edited, c.index, plans), c.message);
}

// Read from the rows, the first and third flags follow OverBy 1 and 2. The second flag is cleared
// only when OverBy is 2 and there is a time allowance. The fourth is cleared only when OverBy is 1
// and there is a data allowance; that is why 9 with 30 MB leaves it set.
TEST(ResolutionRules, OverageOptionsFollowOverByAndTheIncludedAllowance) {
  struct Case {
    std::int32_t overBy, freeFlow, freeOnline;
    CResolutionOverageView view;
  } cases[] = {
      {0, 0, 0, {false, true, false, true}},
      {1, 30, 0, {true, true, false, false}},
      {1, 0, 0, {true, true, false, true}},
      {2, 0, 10, {false, false, true, true}},
      {2, 0, 0, {false, true, true, true}},
      {9, 30, 0, {false, true, false, true}},  // an unknown value shows as neither
  };
  for (const Case& c : cases) {
    TariffPlan plan;
    plan.OverBy = c.overBy;
    plan.FreeFlow = c.freeFlow;
    plan.FreeOnline = c.freeOnline;
    EXPECT_EQ(OverageViewOf(plan), c.view) << c.overBy << " " << c.freeFlow;
  }
  // The settlement day shown is clamped into the range 1 to 31.
  EXPECT_EQ(ShownCountDay(0), 1);
  EXPECT_EQ(ShownCountDay(-4), 1);
  EXPECT_EQ(ShownCountDay(15), 15);
  EXPECT_EQ(ShownCountDay(40), 31);
}

}  // namespace
