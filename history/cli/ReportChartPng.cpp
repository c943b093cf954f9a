/*
 * Builds a HistoryChart from the report command's options and draws it into a PNG. MakeReportChart
 * runs BuildReport in days or months view. In days view with no range given, it runs the report
 * again over the first subject's billing period. It then merges every subject's rows by bucket
 * start and fills the calendar gaps. WriteReportChartPng sizes the image to the number of bars,
 * draws the chart and saves it.
 */
#include "history/cli/ReportChartPng.h"

#include <algorithm>
#include <map>
#include <memory>

#include "history/cli/ReportDevice.h"
#include "history/cli/ReportQuery.h"
#include "platform/win/Screenshot.h"

namespace {

constexpr int kPngHeight = 360;
constexpr int kPngMinWidth = 480;
constexpr int kPngMaxWidth = 4000;

}  // namespace

bool MakeReportChart(const ReportDevice& device, const ReportOptions& options, std::int64_t now,
                     HistoryChart& chart, std::string& error) {
  ReportOptions o = options;
  // Alarms are turned off and the view is forced to days or months, whatever view the options
  // asked for.
  o.alert = false;
  chart.perMonth = options.view == ReportView::kMonths;
  o.view = chart.perMonth ? ReportView::kMonths : ReportView::kDays;
  ReportResult r;
  if (!BuildReport(device, o, now, r, error)) return false;
  // Without a range the days are those of the current billing period.
  if (!chart.perMonth && !options.hasFrom && !options.hasTo && !r.subjects.empty()) {
    o.hasFrom = o.hasTo = true;
    o.from = r.subjects.front().periodStart;
    o.to = r.subjects.front().periodEnd - 1;
    if (!BuildReport(device, o, now, r, error)) return false;
  }
  // Every connection together when no subject was named.
  std::map<std::int64_t, ReportBucket> sum;
  for (const SubjectReport& s : r.subjects)
    for (const ReportBucket& b : s.rows) {
      // Buckets with the same start are added up across subjects, and the map keeps the bars in
      // start order. Only received, sent, online and sessions are summed.
      ReportBucket& t = sum[b.start];
      t.start = b.start;
      t.end = b.end;
      t.received += b.received;
      t.sent += b.sent;
      t.online += b.online;
      t.sessions += b.sessions;
    }
  std::vector<ReportBucket> bars;
  for (const auto& [start, b] : sum) bars.push_back(b);
  // Days without sessions are bars of nothing, so the bars keep the calendar.
  const BucketKind kind = chart.perMonth ? BucketKind::kBillingPeriod : BucketKind::kDay;
  // Billing-period bars follow the settlement day of the single subject, or day 1 when several
  // subjects are merged.
  const int day = r.subjects.size() == 1 ? r.subjects.front().settlementDay : 1;
  // Without a range the bars run from the first bar's start, or from now when there are no bars,
  // up to now.
  std::int64_t from = o.hasFrom ? o.from : bars.empty() ? now : bars.front().start;
  std::int64_t to = o.hasTo ? o.to : now;
  chart.bars = FillBucketGaps(bars, kind, day, from, to);

  std::u16string name = u"全部连接";
  if (r.subjects.size() == 1) name = r.subjects.front().name;
  chart.title = (chart.perMonth ? u"月统计: " : u"日统计: ") + name;
  chart.allowance = 0;
  // An allowance is drawn only when a plan was named. The lookup takes the last plan of that name,
  // ignoring case, and a negative allowance becomes 0. Per day, the allowance is the day's share
  // of the first subject's billing period.
  if (!options.plan.empty() && !r.subjects.empty()) {
    TariffPlan plan = device.Plans().GetByIndex(device.Plans().FindLastNoCase(options.plan));
    const std::uint64_t allowance = static_cast<std::uint64_t>(std::max<std::int64_t>(0, AllowanceBytes(plan)));
    const SubjectReport& s = r.subjects.front();
    chart.allowance = chart.perMonth ? allowance : DailyAllowance(allowance, s.periodStart, s.periodEnd);
  }
  return true;
}

bool WriteReportChartPng(const ReportDevice& device, const ReportOptions& options, std::int64_t now,
                         const std::string& hostPath, std::string& error) {
  HistoryChart chart;
  if (!MakeReportChart(device, options, now, chart, error)) return false;
  const int bars = static_cast<int>(chart.bars.size());
  // For example, bars needing more than 4000 pixels are cut to 4000 pixels, and the offset below
  // then skips the earliest bars that do not fit.
  const int width = std::clamp(ChartWidthFor(bars, kPngHeight), kPngMinWidth, kPngMaxWidth);
  std::unique_ptr<plat::Image> image(plat::Image::Create(width, kPngHeight));
  if (!image) {
    error = "cannot make a picture of " + std::to_string(width) + "x" + std::to_string(kPngHeight);
    return false;
  }
  {
    plat::Painter painter(image->Surface());
    const plat::Rect area{0, 0, width, kPngHeight};
    // A history too long for the widest picture shows its latest bars.
    DrawHistoryChart(painter, area, chart, std::max(0, bars - ChartBarsShown(area)));
  }
  if (!plat::SavePng(*image, hostPath)) {
    error = "cannot write the chart to " + hostPath;
    return false;
  }
  return true;
}
