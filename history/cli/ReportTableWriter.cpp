/*
 * Renders a ReportResult as aligned text tables for a terminal. ReportTable picks one renderer:
 * the crossed alarms in alert mode, the summary, one plan's figures, the plan comparison, or else
 * one block of rows per subject. Each renderer builds lines of UTF-16 cells and hands them to
 * Columns, which pads by display width so that double-width characters line up, then converts the
 * text to UTF-8. The small helpers wrap the shared formatters for traffic, durations, money and
 * local dates, and add a minus sign to negative remainders.
 */
#include <algorithm>
#include <cstdio>

#include "config/ValueFormat.h"
#include "history/CReportRows.h"
#include "history/cli/ReportWriters.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "tariff/PlanStore.h"
#include "tariff/SettlementDate.h"
#include "tariff/UnitCode.h"

namespace {

using Line = std::vector<std::u16string>;

// Columns a terminal gives the text: CJK and full-width forms take two.
std::size_t Width(std::u16string_view text) {
  std::size_t w = 0;
  // Each UTF-16 unit counts one column unless it falls in the listed ranges, which count two, so
  // the two halves of a surrogate pair count one each.
  for (char16_t c : text) w += (c >= 0x1100 && (c <= 0x115F || (c >= 0x2E80 && c <= 0xA4CF) ||
                                                (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                                                (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                                                (c >= 0xFFE0 && c <= 0xFFE6)))
                                   ? 2
                                   : 1;
  return w;
}

// Lines of cells, padded so that columns line up; `right` says which
// columns align right.
std::string Columns(const std::vector<Line>& lines, const std::vector<bool>& right) {
  // Each column's width is its widest cell over all lines, the header included; lines may have
  // different cell counts.
  std::vector<std::size_t> widths;
  for (const Line& l : lines)
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (widths.size() <= i) widths.push_back(0);
      widths[i] = std::max(widths[i], Width(l[i]));
    }
  std::u16string out;
  for (const Line& l : lines) {
    std::u16string line;
    for (std::size_t i = 0; i < l.size(); ++i) {
      // The pad is the column width minus this cell's width. For example, a column 6 wide holding
      // two double-width characters (width 4) gets 2 spaces.
      const std::u16string pad(widths[i] - Width(l[i]), u' ');
      const bool alignRight = i < right.size() && right[i];
      if (i) line += u"  ";
      // A left-aligned cell gets no pad when it is last on the line, and cells are joined by two
      // spaces.
      line += alignRight ? pad + l[i] : l[i] + (i + 1 < l.size() ? pad : u"");
    }
    while (!line.empty() && line.back() == u' ') line.pop_back();
    out += line + u"\n";
  }
  return plat::WideToUtf8(out);
}

std::u16string Traffic(std::uint64_t bytes) { return std::u16string(FormatTraffic(bytes, 0).View()); }
std::u16string SignedTraffic(std::int64_t bytes) {
  // The value is negated before the unsigned cast, so a negative remainder prints as a minus and
  // its size.
  return bytes < 0 ? u"-" + Traffic(static_cast<std::uint64_t>(-bytes)) : Traffic(static_cast<std::uint64_t>(bytes));
}
std::u16string Duration(std::uint64_t s) { return plat::Trim(FormatDuration(s, u'H').View()); }
std::u16string SignedDuration(std::int64_t s) {
  return s < 0 ? u"-" + Duration(static_cast<std::uint64_t>(-s)) : Duration(static_cast<std::uint64_t>(s));
}
std::u16string Money(const TariffPlan& p, double amount) {
  // The unit name comes from the plan's money unit code.
  return std::u16string(FormatMoney(amount, UnitName(p.FreeMoneyR)).View());
}

std::u16string Date(std::int64_t t) {
  plat::SystemTime st;
  // A time that cannot be converted to local time prints as empty text.
  if (!plat::TimeToLocal(t, st)) return u"";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", st.year, st.month, st.day, st.hour, st.minute);
  return plat::Utf8ToWide(text);
}

std::u16string RangeText(const SubjectReport& s) {
  // A range starting at or before 0 with no end shows as the whole history; otherwise a missing
  // start or end is left blank.
  if (s.from <= 0 && s.to == kReportNoEnd) return u"(全部)";
  return u"(" + (s.from <= 0 ? u"" : Date(s.from)) + u" - " + (s.to == kReportNoEnd ? u"" : Date(s.to)) + u")";
}

std::string Rows(const ReportResult& r, const SubjectReport& s) {
  // Every view other than days and months lists sessions.
  const int mode = r.view == ReportView::kDays ? kReportPerDay : r.view == ReportView::kMonths ? kReportPerMonth
                                                                                              : kReportPerSession;
  std::u16string title = mode == kReportPerDay ? u"日统计: " : mode == kReportPerMonth ? u"月统计: " : u"明细: ";
  title += (s.kind == kSubjectPlan ? u"资费 " : u"") + s.name + u" " + RangeText(s);
  if (mode == kReportPerMonth) title += u" 结算日 " + plat::Utf8ToWide(std::to_string(s.settlementDay));
  std::vector<Line> lines;
  lines.push_back({u"时间", u"时长", u"流量", u"发送", u"接收", u"连接"});
  bool anyOpen = false;
  for (const ReportBucket& b : s.rows) {
    const std::u16string connection =
        b.slot >= 0 && static_cast<std::size_t>(b.slot) < s.slotNames.size() ? s.slotNames[b.slot] : u"";
    // A billing period is named by its first day.
    ReportRow row = MakeReportRow(mode == kReportPerMonth ? kReportPerDay : mode, b.start, b.received, b.sent,
                                  b.online, connection);
    // An open bucket gets an asterisk, and one footnote line is added once any row has it.
    if (b.open) row.cells[0] += u" *";
    anyOpen = anyOpen || b.open;
    lines.push_back(Line(row.cells.begin(), row.cells.end()));
  }
  std::string out = plat::WideToUtf8(title) + "\n";
  out += Columns(lines, {false, true, true, true, true, false});
  out += plat::WideToUtf8(plat::Trim(ReportTotalLine(s.total.Flow(), s.total.online))) + "\n";
  if (anyOpen) out += "* 进行中\n";
  return out;
}

std::string Summary(const ReportResult& r) {
  std::vector<Line> lines;
  lines.push_back({u"连接", u"今日流量", u"当月流量", u"当月时长", u"结算日"});
  for (const SubjectReport& s : r.subjects)
    lines.push_back({s.name, Traffic(s.today.Flow()), Traffic(s.period.Flow()), Duration(s.period.online),
                     plat::Utf8ToWide(std::to_string(s.settlementDay))});
  // Without subjects the connection table is replaced by a single no-history line; the plan table
  // follows only when plans were built.
  std::string out = r.subjects.empty() ? "没有历史记录\n" : Columns(lines, {false, true, true, true, true});
  if (r.plans.empty()) return out;
  std::vector<Line> plans;
  plans.push_back({u"资费", u"当月流量", u"剩余流量", u"当月费用", u"预计费用"});
  for (const PlanReport& p : r.plans)
    plans.push_back({std::u16string(PlanText(p.plan.name)),
                     Traffic(static_cast<std::uint64_t>(std::max<std::int64_t>(0, p.bill.BilledBytes()))),
                     p.plan.FreeFlow ? SignedTraffic(p.allowanceBytes - p.bill.BilledBytes()) : u"",
                     Money(p.plan, p.bill.cost), p.hasForecast ? Money(p.plan, p.forecastCost) : u""});
  return out + "\n" + Columns(plans, {false, true, true, true, true});
}

std::string Plan(const PlanReport& p) {
  const TariffPlan& plan = p.plan;
  std::vector<Line> lines;
  lines.push_back({u"资费：", std::u16string(PlanText(plan.name))});
  // periodEnd is excluded, so the period's last second is shown as its end.
  lines.push_back({u"结算周期：", Date(p.periodStart) + u" - " + Date(p.periodEnd - 1)});
  lines.push_back({u"当月流量：", Traffic(static_cast<std::uint64_t>(std::max<std::int64_t>(0, p.bill.BilledBytes())))});
  if (plan.FreeFlow) {
    lines.push_back({u"包月流量：", std::u16string(FormatAmount(plan.FreeFlow, UnitName(plan.FreeFlowR)).View())});
    lines.push_back({u"剩余流量：", SignedTraffic(p.allowanceBytes - p.bill.BilledBytes())});
    // The ratio uses raw received plus sent over the allowance, without flowAdjust.
    lines.push_back({u"使用比例：", std::u16string(FormatPercent(static_cast<double>(p.bill.received + p.bill.sent) *
                                                                 100.0 / static_cast<double>(p.allowanceBytes))
                                                       .View())});
  }
  lines.push_back({u"当月时长：", Duration(static_cast<std::uint64_t>(std::max<std::int64_t>(0, p.bill.BilledSeconds())))});
  if (plan.FreeOnline) {
    lines.push_back({u"包月时长：", std::u16string(FormatAmount(plan.FreeOnline, UnitName(plan.FreeOnlineR)).View())});
    lines.push_back({u"剩余时长：", SignedDuration(p.allowanceSeconds - p.bill.BilledSeconds())});
  }
  lines.push_back({u"包月费用：", std::u16string(FormatAmount(plan.FreeMoney, UnitName(plan.FreeMoneyR)).View())});
  lines.push_back({u"当月费用：", Money(plan, p.bill.cost)});
  if (p.hasForecast) {
    lines.push_back({u"预计流量：", SignedTraffic(p.forecastBytes)});
    // Forecast time is shown only when time matters to the plan: it has an online allowance, or
    // its overage is charged by time.
    if (plan.FreeOnline || plan.OverBy == kOverByOnline) lines.push_back({u"预计时长：", SignedDuration(p.forecastSeconds)});
    lines.push_back({u"预计费用：", Money(plan, p.forecastCost)});
  }
  // The first 10 characters keep only the YYYY-MM-DD part of the date.
  lines.push_back({u"下次结算：", Date(p.periodEnd).substr(0, 10)});
  return Columns(lines, {false, false});
}

std::string Compare(const ReportResult& r) {
  std::string out;
  if (r.subjects.size() == 1) {
    const SubjectReport& s = r.subjects.front();
    out += plat::WideToUtf8((s.kind == kSubjectPlan ? u"资费 " : u"连接 ") + s.name + u" " + RangeText(s)) + "\n";
  }
  std::vector<const PlanReport*> plans;
  for (const PlanReport& p : r.plans) plans.push_back(&p);
  // Sorted cheapest first on cost in the smallest money unit, so plans in different money units
  // compare; stable_sort keeps the plan-file order among equal costs.
  std::stable_sort(plans.begin(), plans.end(), [](const PlanReport* a, const PlanReport* b) {
    return MoneyInLi(a->bill.cost, a->plan.FreeMoneyR) < MoneyInLi(b->bill.cost, b->plan.FreeMoneyR);
  });
  std::vector<Line> lines;
  lines.push_back({u"资费", u"流量", u"时长", u"包月费用", u"费用"});
  for (const PlanReport* p : plans)
    lines.push_back({std::u16string(PlanText(p->plan.name)),
                     Traffic(static_cast<std::uint64_t>(std::max<std::int64_t>(0, p->bill.BilledBytes()))),
                     Duration(static_cast<std::uint64_t>(std::max<std::int64_t>(0, p->bill.BilledSeconds()))),
                     std::u16string(FormatAmount(p->plan.FreeMoney, UnitName(p->plan.FreeMoneyR)).View()),
                     Money(p->plan, p->bill.cost)});
  // The header line exists even with no plans, so emptiness is checked on plans, not on lines.
  if (plans.empty()) return out + "没有资费\n";
  return out + Columns(lines, {false, true, true, true, true});
}

std::string Alarms(const ReportResult& r) {
  std::string out;
  for (const AlarmReport& a : r.alarms) {
    // Only crossed alarms print, so an alert with none crossed gives empty output.
    if (!a.crossed) continue;
    const std::u16string used = a.data ? Traffic(static_cast<std::uint64_t>(std::max<std::int64_t>(0, a.used)))
                                       : Duration(static_cast<std::uint64_t>(std::max<std::int64_t>(0, a.used)));
    const std::u16string limit = a.data ? Traffic(static_cast<std::uint64_t>(a.limit))
                                        : Duration(static_cast<std::uint64_t>(a.limit));
    const std::u16string what = a.source == "allowance" ? (a.data ? u"包月流量" : u"包月时长")
                                                        : (a.data ? u"流量报警值" : u"时长报警值");
    // The day alarm covers all connections and carries an empty name, so a fixed label replaces
    // it.
    const std::u16string subject = a.source == "day-alarm" ? std::u16string(u"全部连接")
                                   : (a.kind == kSubjectPlan ? u"资费 " : u"连接 ") + a.name;
    const std::u16string measure = a.source == "day-alarm"       ? u"当日流量 "
                                   : a.source == "session-alarm" ? u"本次时长 "
                                   : a.data                      ? u"当月流量 "
                                                                 : u"当月时长 ";
    std::u16string line = subject + u": " + measure + used + u" 已达到" + what + u" " + limit;
    // The percentage is shown only for a positive limit, which keeps the division away from zero.
    if (a.limit > 0)
      line += u" (" + std::u16string(FormatPercent(static_cast<double>(a.used) * 100.0 / static_cast<double>(a.limit)).View()) + u")";
    out += plat::WideToUtf8(line) + "\n";
  }
  return out;
}

}  // namespace

std::string ReportTable(const ReportResult& r) {
  // Alert mode overrides the view.
  if (r.alert) return Alarms(r);
  switch (r.view) {
    case ReportView::kSummary: return Summary(r);
    // A plan view with no plan figures prints nothing.
    case ReportView::kPlan: return r.plans.empty() ? std::string() : Plan(r.plans.front());
    case ReportView::kCompare: return Compare(r);
    default: break;
  }
  std::string out;
  // Subject blocks are separated by one blank line.
  for (std::size_t i = 0; i < r.subjects.size(); ++i) out += (i ? "\n" : "") + Rows(r, r.subjects[i]);
  if (r.subjects.empty()) out = "没有历史记录\n";
  return out;
}
