/*
 * Checks ExpandTemplate, which replaces each placeholder in angle brackets with connection or
 * tariff figures read through a CTemplateSource and formats them as text. FakeSource answers from
 * in-memory vectors and counts connection reads. The fixture pins the time zone and takes a local
 * noon as now, so every duration, date and forecast below comes out fixed. A placeholder names a
 * scope (the active or last connection, a named connection or a plan), a name where one is needed,
 * a field and an optional unit. Unknown placeholders expand to nothing.
 */
#include "config/DisplayTemplate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "tariff/PlanStore.h"
#include "tariff/UnitCode.h"

namespace {

// Converts expanded text to UTF-8 for comparison and for gtest output.
std::string U8(std::u16string_view s) { return plat::WideToUtf8(s); }

constexpr std::uint32_t MB = 1048576;

// The statistics table and plans as expansion sees them.
class FakeSource : public CTemplateSource {
 public:
  std::vector<TemplateConnection> connections;
  std::vector<std::pair<TariffPlan, PlanUsage>> plans;
  // ReadConnection increments this, so a test can check that each connection is read only once per
  // expansion.
  int connectionReads = 0;

  // The returned reference stays good only until the next Add, since push_back may reallocate the
  // vector.
  TemplateConnection& Add(std::u16string name, bool active) {
    TemplateConnection c;
    c.name = std::move(name);
    c.active = active;
    connections.push_back(c);
    return connections.back();
  }

  int ConnectionCount() override { return static_cast<int>(connections.size()); }
  std::u16string ConnectionName(int i) override { return connections[i].name; }
  bool IsConnectionUp(std::u16string_view name) override {
    const TemplateConnection* c = Find(name);
    return c && c->active;
  }
  std::int64_t LastSessionStart(std::u16string_view name) override {
    const TemplateConnection* c = Find(name);
    return c ? c->last.start : 0;
  }
  // The time argument is ignored; the whole stored entry is copied out.
  bool ReadConnection(std::u16string_view name, std::int64_t, TemplateConnection& out) override {
    ++connectionReads;
    const TemplateConnection* c = Find(name);
    if (c) out = *c;
    return c != nullptr;
  }
  // Searching from the back lets a later plan with the same name win. referenceTime is set to the
  // now that the expansion passes in.
  bool ReadPlan(std::u16string_view name, std::int64_t now, TariffPlan& plan, PlanUsage& usage) override {
    for (auto it = plans.rbegin(); it != plans.rend(); ++it)
      if (plat::EqualsNoCase(PlanText(it->first.name), name)) {
        plan = it->first;
        usage = it->second;
        usage.referenceTime = now;
        return true;
      }
    return false;
  }

 private:
  const TemplateConnection* Find(std::u16string_view name) const {
    for (const auto& c : connections)
      if (plat::EqualsNoCase(c.name, name)) return &c;
    return nullptr;
  }
};

HistoryRecord Record(std::int64_t start, std::uint32_t received, std::uint32_t sent, std::uint32_t online) {
  HistoryRecord r;
  r.start = start;
  r.received = received;
  r.sent = sent;
  r.online = online;
  return r;
}

class DisplayTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed zone makes LocalToTime and every printed local time the same on any host.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    plat::SystemTime st;
    st.year = 2024;
    st.month = 3;
    st.day = 20;
    st.hour = 12;
    now_ = plat::LocalToTime(st);
  }
  std::string Expand(std::u16string_view text) { return U8(ExpandTemplate(text, source_, now_)); }

  FakeSource source_;
  std::int64_t now_ = 0;
};

// Lines built only from active-connection placeholders are repeated once for each connection that
// is up, as the first test's expected text shows.
constexpr char16_t kConnected[] =
    u"<活动连接_名称> <活动连接_当前流量> 月 <活动连接_当月流量>\n"
    u"发送 <活动连接_发送> 接收 <活动连接_接收>\n"
    u"IP地址 <活动连接_IP地址> 速度 <活动连接_速度>";
// These placeholders take the connection whose finished session started last.
constexpr char16_t kDisconnect[] = u"<上次连接_名称> 日 <上次连接_当日流量> 月 <上次连接_当月流量>";

TEST_F(DisplayTemplateTest, DefaultConnectedTemplateWithTwoConnectionsUp) {
  TemplateConnection& a = source_.Add(u"CMNET", true);
  a.current = Record(now_ - 60, MB, 1024, 60);
  a.ipAddress = 0x0100000A;  // 10.0.0.1 in memory order
  // lastDelta shows as speed: 2048 gives '2.00 k/s', and WiFi's 100 gives '100 b/s'.
  a.lastDelta = 2048;
  // Month figures add the running session: 3MB + 1MB shows as 4MB.
  a.month = Record(now_ - 86400, 3 * MB, 0, 100);
  source_.Add(u"Idle", false);
  TemplateConnection& b = source_.Add(u"WiFi", true);
  b.current = Record(now_ - 5, 500, 0, 5);
  b.ipAddress = 0x0201A8C0;  // 192.168.1.2
  b.lastDelta = 100;

  // Idle is down and skipped; each line comes out for CMNET and then for WiFi before the next line
  // starts.
  EXPECT_EQ(Expand(kConnected),
            "CMNET 1MB 月 4MB\n"
            "WiFi 500B 月 500B\n"
            "发送 1KB 接收 1MB\n"
            "发送 0B 接收 500B\n"
            "IP地址 10.0.0.1 速度 2.00 k/s\n"
            "IP地址 192.168.1.2 速度 100 b/s");
}

TEST_F(DisplayTemplateTest, ShorthandLinesWithoutAConnectionAreEmpty) {
  TemplateConnection& idle = source_.Add(u"CMNET", false);
  // With nothing up, the three lines become empty but their line breaks stay.
  EXPECT_EQ(Expand(kConnected), "\n\n");
  EXPECT_EQ(Expand(u"头\n<活动连接_名称>\n尾"), "头\n\n尾");
  EXPECT_EQ(Expand(kDisconnect), "");  // no finished session anywhere
  idle.last = Record(now_ - 3600, 2048, 0, 60);
  idle.today = Record(now_ - 3600, 2048, 0, 60);
  // The day figure comes from today, 2048 bytes shown as 2KB; the month record is empty, so it
  // shows 0B.
  EXPECT_EQ(Expand(kDisconnect), "CMNET 日 2KB 月 0B");
}

TEST_F(DisplayTemplateTest, ExplicitlyNamedConnectionsAreLeftOutOfTheActiveCopies) {
  source_.Add(u"CMNET", true);
  source_.Add(u"WiFi", true);
  // CMNET is named elsewhere in the template, so the active copies leave it out and only WiFi
  // remains.
  EXPECT_EQ(Expand(u"<活动连接_名称>|<连接_cmnet_名称>"), "WiFi|CMNET");
}

TEST_F(DisplayTemplateTest, LastConnectionIsTheLatestAndTiesKeepTheEarlier) {
  source_.Add(u"A", false).last = Record(1000, 1, 0, 1);
  source_.Add(u"B", false).last = Record(3000, 1, 0, 1);
  source_.Add(u"C", false).last = Record(3000, 1, 0, 1);
  // B and C tie on start time, and B, which comes earlier in the table, wins; the _B suffix shows
  // bytes, 1B.
  EXPECT_EQ(Expand(u"<上次连接_名称> <上次连接_上次连接流量_B>"), "B 1B");
}

TEST_F(DisplayTemplateTest, ConnectionFields) {
  TemplateConnection& up = source_.Add(u"CMNET", true);
  up.current = Record(now_ - 93784, 1000, 500, 93784);
  up.today = Record(now_ - 7200, 1500, 0, 61);
  up.month = Record(now_ - 7200, 3 * MB + 1, 0, 3600);
  // These are the rounding steps for closed sessions: 1024 bytes and 60 seconds.
  up.flowUnit = 1024;
  up.timeUnit = 60;
  up.last = Record(now_ - 99999, 1, 1, 1);  // not shown while a session runs
  TemplateConnection& down = source_.Add(u"WAP", false);
  down.last = Record(now_ - 600, 1048576, 524288, 125);
  down.month = Record(now_ - 600, 1572864, 0, 125);
  source_.Add(u"NEW", false);

  // Current flow is received plus sent, 1000 + 500. 93784 s is 26 h 3 min 4 s. Today's 1500 closed
  // bytes round up to 2048, and adding the running 1500 gives 3548; 61 s rounds to 120, and adding
  // 93784 gives 93904. The month's 3MB + 1 rounds up to 3MB + 1024; with 1500 more that is 3148252
  // bytes, 3074.46KB. WAP's last session, 1MB received plus 512KB sent, is 1.50MB.
  const struct {
    const char16_t* placeholder;
    const char* expected;
  } table[] = {
      {u"<连接_CMNET_当前流量_B>", "1500B"},
      {u"<连接_CMNET_当前时长>", "26小时 3分 4秒 "},
      {u"<连接_CMNET_当前时长_秒>", "93784秒 "},
      {u"<连接_CMNET_开始时间_长时间>", "2024- 3-19  9:56:56"},
      {u"<连接_CMNET_开始时间>", " 9:56:56"},
      // Closed sessions rounded up to a whole unit, the running one added as is.
      {u"<连接_CMNET_当日流量_B>", "3548B"},
      {u"<连接_CMNET_当日时长_秒>", "93904秒 "},
      {u"<连接_CMNET_当月流量_KB>", "3074.46KB"},
      {u"<连接_CMNET_上次时长>", ""},
      {u"<连接_WAP_当月流量_MB>", "1.50MB"},
      {u"<连接_WAP_当月流量>", "1.50MB"},
      {u"<连接_WAP_当月流量_KB>", "1536KB"},
      {u"<连接_WAP_上次连接流量>", "1.50MB"},
      {u"<连接_WAP_上次时长_分钟>", "2分 5秒 "},
      {u"<连接_WAP_上次发送_K>", "512KB"},
      {u"<连接_WAP_当前流量>", ""},
      {u"<连接_WAP_IP地址>", ""},
      {u"<连接_WAP_速度>", ""},
      {u"<连接_NEW_上次连接时间>", ""},  // no finished session
      {u"<连接_NEW_当日流量>", "0B"},
      {u"<连接_NEW_名称>", "NEW"},
      {u"<连接_GONE_名称>", ""},  // not in the table
      {u"<连接_CMNET_没有这个>", ""},
      {u"<别的_CMNET_名称>", ""},
      {u"<>", ""},
  };
  for (const auto& c : table) EXPECT_EQ(Expand(c.placeholder), c.expected) << U8(c.placeholder);
}

TEST_F(DisplayTemplateTest, OneLookUpPerConnectionAndTextAroundStays) {
  source_.Add(u"CMNET", true).current = Record(now_, 10, 0, 1);
  // The three CMNET placeholders cost one ReadConnection; the lone '<' before x has no '>' and
  // stays as text.
  EXPECT_EQ(Expand(u"a <连接_CMNET_接收_b> b <连接_CMNET_名称> <连接_CMNET_接收_b> < x"), "a 10B b CMNET 10B < x");
  EXPECT_EQ(source_.connectionReads, 1);
}

// A "<" without its ">" on the same line is text; it must not swallow the
// placeholders of the lines below.
TEST_F(DisplayTemplateTest, PlaceholdersStayWithinTheirLine) {
  source_.Add(u"CMNET", true).current = Record(now_, 10, 0, 1);
  // The first two texts keep a '<' whose line has no '>'. In the third the placeholder is cut by a
  // line break and stays literal.
  const struct {
    const char16_t* text;
    const char* expected;
  } table[] = {
      {u"价格 < 5\n<连接_CMNET_名称> x>", "价格 < 5\nCMNET x>"},
      {u"a <\n<活动连接_名称>\n<b", "a <\nCMNET\n<b"},
      {u"<连接_CMNET_名称\n>", "<连接_CMNET_名称\n>"},
  };
  for (const auto& c : table) EXPECT_EQ(Expand(c.text), c.expected) << U8(c.text);
}

TEST_F(DisplayTemplateTest, PlanFields) {
  TariffPlan flow;
  SetPlanText(flow.name, u"套餐");
  flow.FreeFlow = 20;
  flow.FreeFlowR = kUnitMB;
  flow.FreeMoney = 20;
  flow.FreeMoneyR = kUnitYuan;
  flow.CountDay = 31;
  PlanUsage over;
  // Usage of 20 + 1 shows as 21MB, one over the 20 included, hence -1MB left and 21 / 20 = 105.0%.
  // 7200 s online shows as 2 hours.
  over.received = 20;
  over.sent = 1;
  over.online = 7200;
  over.cost = 30.24;
  source_.plans.push_back({flow, over});
  // This plan has no flow allowance, so remaining flow is 0B and the usage share is empty.
  // Settlement day 1 gives the first of the next month.
  TariffPlan none;
  SetPlanText(none.name, u"Bare");
  none.FreeMoneyR = kUnitYuan;
  none.CountDay = 1;
  PlanUsage bytes;
  bytes.received = 1536;
  source_.plans.push_back({none, bytes});

  const struct {
    const char16_t* placeholder;
    const char* expected;
  } table[] = {
      {u"<资费_套餐_名称>", "套餐"},
      {u"<资费_套餐_当月流量>", "21MB"},
      {u"<资费_套餐_剩余流量>", "-1MB"},
      {u"<资费_套餐_包月流量>", "20MB"},
      {u"<资费_套餐_使用比例>", "105.0%"},
      {u"<资费_套餐_当月费用>", "30.24元"},
      {u"<资费_套餐_包月费用>", "20元"},
      {u"<资费_套餐_当月时长_小时>", "2小时 "},
      {u"<资费_套餐_剩余时长>", "0秒"},
      {u"<资费_套餐_包月时长>", ""},
      {u"<资费_套餐_下一结算日>", " 3月31日"},
      {u"<资费_套餐_下一结算日_长时间>", "2024年 3月31日"},
      {u"<资费_bare_当月流量>", "1.50KB"},
      {u"<资费_bare_剩余流量>", "0B"},
      {u"<资费_bare_使用比例>", ""},
      {u"<资费_bare_包月费用>", "0元"},
      {u"<资费_bare_下一结算日>", " 4月 1日"},
      {u"<资费_没有_名称>", ""},
  };
  for (const auto& c : table) EXPECT_EQ(Expand(c.placeholder), c.expected) << U8(c.placeholder);
}

// The forecast at 2024-03-20 12:00. Settlement day 31 gives the period from
// 29 February to 31 March: 31 days, 20.5 of them gone. 10 MB so far head for
// 10 x 31 / 20.5 = 15.12 MB; the 10 MB left over 11 days (today counts) is
// 930.9 KB a day. Settlement day 20 started the period twelve hours ago:
// too soon for a pace.
TEST_F(DisplayTemplateTest, ForecastFields) {
  TariffPlan flow;
  SetPlanText(flow.name, u"慢用");
  flow.FreeFlow = 20;
  flow.FreeFlowR = kUnitMB;
  flow.FreeMoney = 20;
  flow.FreeMoneyR = kUnitYuan;
  flow.OverBy = kOverByFlow;
  flow.OverFlow = 1;
  flow.OverFlowR = kUnitMB;
  flow.OverFlowCost = 1;
  flow.OverFlowCostR = kUnitYuan;
  flow.CountDay = 31;
  PlanUsage ten;
  ten.received = 10;
  source_.plans.push_back({flow, ten});
  TariffPlan fresh = flow;
  SetPlanText(fresh.name, u"新");
  fresh.CountDay = 20;
  source_.plans.push_back({fresh, ten});
  TariffPlan hours;
  SetPlanText(hours.name, u"时长");
  // Time plan of 30 hours a month; the 8 hours used leave 22 for the forecast.
  hours.FreeOnline = 30;
  hours.FreeOnlineR = kUnitHour;
  hours.FreeMoneyR = kUnitYuan;
  hours.CountDay = 31;
  PlanUsage eight;
  eight.online = 8;
  source_.plans.push_back({hours, eight});
  TariffPlan bare;
  SetPlanText(bare.name, u"Bare");
  bare.FreeMoneyR = kUnitYuan;
  bare.CountDay = 31;
  source_.plans.push_back({bare, PlanUsage{}});

  // 慢用's forecast of 15.12MB stays inside the 20 included, so only the monthly 20 yuan is due. 新
  // has no pace yet, so both forecasts show a dash, but its daily allowance still divides 10240 KB
  // over 31 days. A plan with no allowance shows a dash for the daily figure and 0.00 for its
  // cost.
  const struct {
    const char16_t* placeholder;
    const char* expected;
  } table[] = {
      {u"<资费_慢用_预计本月流量>", "15.12MB"},
      {u"<资费_慢用_预计本月费用>", "20.00元"},
      {u"<资费_慢用_每日可用_KB>", "930.90KB"},
      {u"<资费_新_预计本月流量>", "—"},
      {u"<资费_新_预计本月费用>", "—"},
      {u"<资费_新_每日可用_KB>", "330.32KB"},  // 10 MB over the 31 days left
      {u"<资费_时长_每日可用_分钟>", "120分 "},  // 22 hours over 11 days
      {u"<资费_bare_每日可用>", "—"},
      {u"<资费_bare_预计本月费用>", "0.00元"},
  };
  for (const auto& c : table) EXPECT_EQ(Expand(c.placeholder), c.expected) << U8(c.placeholder);
}

}  // namespace
