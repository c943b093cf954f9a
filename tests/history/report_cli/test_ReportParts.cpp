// The parts behind bytrove-report and the report dialog's CSV and chart:
// reading sessions (continuations, the running slot, 64-bit sums), the
// plan bill beside the program's own evaluation, CSV quoting, the calendar
// of buckets, and the chart's pixels at both screen sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "history/HistoryChart.h"
#include "history/HistorySessions.h"
#include "history/ReportBuckets.h"
#include "history/ReportCsv.h"
#include "history/cli/ReportPlanBill.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"
#include "platform/win/Screenshot.h"
#include "tariff/UnitCode.h"

namespace {

constexpr char16_t kPath[] = u"\\h.hst";
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

std::int64_t At(int y, int mo, int d, int h = 0, int mi = 0) {
  plat::SystemTime st;
  st.year = y;
  st.month = mo;
  st.day = d;
  st.hour = h;
  st.minute = mi;
  return plat::LocalToTime(st);
}

HistoryRecord Rec(std::int64_t start, std::uint32_t received, std::uint32_t sent = 0, std::uint32_t online = 0,
                  std::uint32_t reserved = 0) {
  HistoryRecord r;
  r.start = start;
  r.received = received;
  r.sent = sent;
  r.online = online;
  r.reserved = reserved;
  return r;
}

class ReportPartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    char pattern[] = "/tmp/bytrove-report-parts.XXXXXX";
    root_ = mkdtemp(pattern);
    plat::SetDeviceRootForTest(root_);
  }
  void TearDown() override {
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }
  // The slot, then the committed records, byte for byte.
  void Write(const HistoryRecord& slot, const std::vector<HistoryRecord>& committed, std::size_t tail = 0) {
    auto f = plat::File::Open(kPath, "wb");
    ASSERT_TRUE(f);
    unsigned char bytes[kHistoryRecordSize];
    EncodeHistoryRecord(slot, bytes);
    f->Write(bytes, sizeof bytes);
    for (const auto& r : committed) {
      EncodeHistoryRecord(r, bytes);
      f->Write(bytes, sizeof bytes);
    }
    f->Write(bytes, tail);
  }
  std::vector<ReportSession> Read(std::int64_t from, std::int64_t to, bool withOpen = true) {
    std::vector<ReportSession> out;
    EXPECT_EQ(ReadHistorySessions(kPath, from, to, 3, withOpen, out), HistoryReadResult::kOk);
    return out;
  }
  std::string root_;
};

TEST_F(ReportPartsTest, ContinuationsJoinTheirSessionAndSumsDoNotWrap) {
  const std::int64_t day = At(2026, 12, 2);
  // A 7 GiB session split in two records, then a session, then one that
  // began before the range: its continuation is its own, not the range's.
  Write({}, {Rec(day - 600, 1), Rec(day - 60, 5, 0, 0, kHistoryContinuationBit),
             Rec(day + 3600, 0xF0000000u, 1, 100), Rec(day + 3700, 0xF0000000u, 2, 100, kHistoryContinuationBit),
             Rec(day + 7200, 10, 20, 30)});
  const auto sessions = Read(day, day + 86399);
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].start, day + 3600);
  EXPECT_EQ(sessions[0].received, 2 * std::uint64_t{0xF0000000u});
  EXPECT_EQ(sessions[0].online, 200u);
  EXPECT_EQ(sessions[0].parts, 2u);
  EXPECT_EQ(sessions[0].slot, 3);
  const auto days = BucketSessions(sessions, BucketKind::kDay);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].received, 2 * std::uint64_t{0xF0000000u} + 10);
  EXPECT_GT(days[0].Flow(), 4 * kGiB);
  // A continuation after the range's end still belongs to its session.
  EXPECT_EQ(Read(day, day + 3650)[0].parts, 2u);
}

TEST_F(ReportPartsTest, TheRunningSlotCountsOnceEvenMidCommit) {
  const std::int64_t t = At(2026, 12, 2, 8);
  const HistoryRecord running = Rec(t + 100, 7, 8, 9);
  Write(running, {Rec(t, 1)});
  auto s = Read(t, t + 1000);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(s[1].open);
  EXPECT_EQ(Read(t, t + 1000, false).size(), 1u);
  // Appended but the slot not yet cleared: the same session in both places.
  Write(running, {Rec(t, 1), running});
  s = Read(t, t + 1000);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_FALSE(s[1].open);
}

TEST_F(ReportPartsTest, TornEmptyAndDisorderedFiles) {
  std::vector<ReportSession> out;
  EXPECT_EQ(ReadHistorySessions(kPath, 0, 1LL << 40, 0, true, out), HistoryReadResult::kMissing);
  Write({}, {Rec(100, 1), Rec(200, 2)}, 5);  // a torn last append
  EXPECT_EQ(Read(0, 1LL << 40).size(), 2u);
  // A clock that moved back leaves records out of start order: every
  // session is still read, in start order.
  Write({}, {Rec(200, 1), Rec(100, 2), Rec(300, 3)});
  out.clear();
  ASSERT_EQ(ReadHistorySessions(kPath, 150, 1LL << 40, 0, true, out), HistoryReadResult::kOk);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].start, 200);
  EXPECT_EQ(out[1].start, 300);
  out.clear();
  ASSERT_EQ(ReadHistorySessions(kPath, 0, 1LL << 40, 0, true, out), HistoryReadResult::kOk);
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].start, 100);
  // A committed record without a start is no session at all: damage.
  Write({}, {Rec(100, 1), Rec(0, 2)});
  EXPECT_EQ(ReadHistorySessions(kPath, 0, 1LL << 40, 0, true, out), HistoryReadResult::kDamaged);
  plat::File::Open(kPath, "wb");
  EXPECT_TRUE(Read(0, 1LL << 40).empty());
}

// The bill is the program's evaluation in 64 bits: on figures that fit 32
// bits both must agree.
TEST(ReportPlanBill, AgreesWithThePlanEvaluation) {
  TariffPlan flow;
  flow.FreeFlow = 20, flow.FreeFlowR = kUnitMB, flow.FreeMoney = 20, flow.FreeMoneyR = kUnitYuan;
  flow.OverBy = kOverByFlow, flow.OverFlow = 1, flow.OverFlowR = kUnitKB, flow.OverFlowCost = 1;
  flow.OverFlowCostR = kUnitFen;
  TariffPlan time;
  time.FreeOnline = 10, time.FreeOnlineR = kUnitHour, time.FreeMoney = 5, time.FreeMoneyR = kUnitYuan;
  time.OverBy = kOverByOnline, time.OverOnline = 1, time.OverOnlineR = kUnitMinute, time.OverOnlineCost = 10;
  time.OverOnlineCostR = kUnitFen;
  TariffPlan bytesOnly = flow;
  bytesOnly.FreeFlow = 0, bytesOnly.FreeFlowR = kUnitKB;
  struct Case {
    const TariffPlan* plan;
    PlanRounding rounding;
    std::vector<HistoryRecord> closed;  // per connection
    HistoryRecord open;                 // on the first connection
  };
  const std::uint32_t mb = 1 << 20;
  const std::vector<Case> cases = {
      {&flow, {}, {Rec(1, 21 * mb)}, {}},
      {&flow, {}, {Rec(1, 20 * mb)}, {}},
      {&flow, {true, 1024, false}, {Rec(1, 1500), Rec(1, 1500)}, {}},
      {&flow, {true, 1024, true}, {Rec(1, 19 * mb + 7, 3 * mb, 61)}, Rec(1, 5, 5, 5)},
      {&time, {false, 0, true}, {Rec(1, 0, 0, 11 * 3600 + 1), Rec(1, 0, 0, 59)}, Rec(1, 0, 0, 30)},
      {&bytesOnly, {}, {Rec(1, 4000, 96)}, {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    PlanConnectionFigures slots[kPlanConnectionSlots];
    std::vector<PlanConnectionUsage> usage;
    for (std::size_t k = 0; k < c.closed.size(); ++k) {
      slots[k].known = true;
      slots[k].period = c.closed[k];
      PlanConnectionUsage u;
      u.closed.received = c.closed[k].received, u.closed.sent = c.closed[k].sent;
      u.closed.online = c.closed[k].online;
      if (k == 0 && c.open.start) {
        slots[k].active = true;
        slots[k].current = c.open;
        u.open.received = c.open.received, u.open.sent = c.open.sent, u.open.online = c.open.online;
      }
      usage.push_back(u);
    }
    PlanUsage expected;
    EvaluatePlanFigures(*c.plan, c.rounding, slots, expected);
    const PlanBill bill = BillPlan(*c.plan, c.rounding, usage);
    double billedData = 0, billedTime = 0;
    ConvertUnit(PlanDataUnit(*c.plan), UsedData(expected), kUnitB, billedData);
    ConvertUnit(PlanTimeUnit(*c.plan), UsedTime(expected), kUnitSecond, billedTime);
    if (PlanDataUnit(*c.plan) == kUnitB) billedData = UsedData(expected);
    if (PlanTimeUnit(*c.plan) == kUnitSecond) billedTime = UsedTime(expected);
    EXPECT_NEAR(static_cast<double>(bill.BilledBytes()), billedData, 0.5) << "case " << i;
    EXPECT_NEAR(static_cast<double>(bill.BilledSeconds()), billedTime, 0.5) << "case " << i;
    EXPECT_NEAR(bill.cost, expected.cost, 1e-6) << "case " << i;
  }
  // 30.24 元 in the smallest unit.
  EXPECT_EQ(MoneyInLi(30.24, kUnitYuan), 30240);
}

TEST(ReportCsv, QuotesOnlyWhatMustBe) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"GPRS 中国_1", "GPRS 中国_1"}, {u"a,b", "\"a,b\""}, {u"say \"hi\"", "\"say \"\"hi\"\"\""},
      {u"two\r\nlines", "\"two\r\nlines\""}, {u" lead", "\" lead\""}, {u"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(CsvField(in), out);
  EXPECT_EQ(CsvRecord().Text("x").Int(-3).UInt(18446744073709551615u).Line(), "x,-3,18446744073709551615\r\n");
}

TEST_F(ReportPartsTest, GapsAreFilledWithEmptyDaysAndPeriods) {
  std::vector<ReportSession> s(2);
  s[0].start = At(2026, 12, 1, 9), s[0].received = 5;
  s[1].start = At(2026, 12, 4, 9), s[1].received = 7;
  const auto days = FillBucketGaps(BucketSessions(s, BucketKind::kDay), BucketKind::kDay, 1, At(2026, 11, 30, 12),
                                   At(2026, 12, 5));
  ASSERT_EQ(days.size(), 6u);
  EXPECT_EQ(days[0].start, At(2026, 11, 30));
  EXPECT_EQ(days[1].received, 5u);
  EXPECT_EQ(days[4].received, 7u);
  EXPECT_EQ(days[5].start, At(2026, 12, 5));
  const auto periods = FillBucketGaps({}, BucketKind::kBillingPeriod, 31, At(2027, 1, 31), At(2027, 3, 31));
  ASSERT_EQ(periods.size(), 3u);
  EXPECT_EQ(periods[1].start, At(2027, 2, 28));
  EXPECT_EQ(periods[2].start, At(2027, 3, 31));
}

// The chart at the two screen widths: bars in the received and sent
// colours where the figures put them, the allowance line across, and the
// picture kept in docs/ (under $BYTROVE_SCREENSHOT_DIR when set).
TEST_F(ReportPartsTest, ChartPixelsAtBothScreenSizes) {
  HistoryChart chart;
  chart.title = u"日统计: GPRS 中国_1";
  for (int d = 1; d <= 40; ++d) {
    ReportBucket b;
    b.start = At(2026, 11, d);
    b.end = At(2026, 11, d + 1);
    b.received = (d % 10 + 1) * (std::uint64_t{1} << 20);
    b.sent = b.received / 3;
    chart.bars.push_back(b);
  }
  chart.allowance = 5 * (std::uint64_t{1} << 20);
  for (const auto& [w, h] : {std::pair{240, 320}, std::pair{480, 640}}) {
    std::unique_ptr<plat::Image> image(plat::Image::Create(w, h));
    const plat::Rect area{0, 0, w, h};
    {
      plat::Painter p(image->Surface());
      DrawHistoryChart(p, area, chart, 0);
    }
    const int shown = ChartBarsShown(area);
    EXPECT_GE(shown, 20) << w;
    EXPECT_LT(shown, 40) << w;  // the month is longer than the screen: it scrolls
    int received = 0, sent = 0, allowance = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const plat::Color c = plat::ImagePixel(*image, x, y);
        received += c == kChartReceived;
        sent += c == kChartSent;
        allowance += c == kChartAllowance;
      }
    // Received is three times sent in every bar.
    EXPECT_GT(received, 2 * sent) << w;
    EXPECT_LT(received, 4 * sent) << w;
    EXPECT_GT(allowance, w / 2) << w;
    // The ninth bar (10 MB, the peak) reaches higher than the first (2 MB).
    auto topOf = [&](int bar) {
      const int pitch = ChartBarPitch(ChartScale(area));
      int x0 = -1;
      for (int x = 0; x < w && x0 < 0; ++x)
        for (int y = h / 4; y < h; ++y)
          if (plat::ImagePixel(*image, x, y) == kChartReceived) {
            x0 = x;
            break;
          }
      const int x = x0 + bar * pitch + 1;
      for (int y = h / 4; y < h; ++y) {
        const plat::Color c = plat::ImagePixel(*image, x, y);
        if (c == kChartReceived || c == kChartSent) return y;
      }
      return h;
    };
    EXPECT_LT(topOf(8), topOf(0)) << w;
    const char* dir = std::getenv("BYTROVE_SCREENSHOT_DIR");
    const std::string out = std::string(dir ? dir : root_.c_str()) + "/report-chart-" + std::to_string(w) + ".png";
    EXPECT_TRUE(plat::SavePng(*image, out));
  }
}

}  // namespace
