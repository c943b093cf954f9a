/*
 * Writes a ReportResult as a single CSV table: a header followed by one record per item. Each
 * table has its own builder, and every text column goes through CsvRecord's quoting.
 */
#include "history/ReportCsv.h"
#include "history/cli/ReportWriters.h"
#include "tariff/PlanStore.h"

namespace {

// Any kind other than a plan is named connection.
const char* KindName(int kind) { return kind == kSubjectPlan ? "plan" : "connection"; }

// The no-end marker becomes an empty field rather than a time.
std::string TimeText(std::int64_t t) { return t == kReportNoEnd ? std::string() : IsoTime(t); }

std::string Rows(const ReportResult& r) {
  std::string out = CsvHeader({"subject_kind", "subject", "connection", "start", "end", "start_unix", "end_unix",
                               "received", "sent", "flow_adjust", "online", "time_adjust", "sessions", "records",
                               "open"});
  for (const SubjectReport& s : r.subjects)
    for (const ReportBucket& b : s.rows) {
      CsvRecord rec;
      rec.Text(KindName(s.kind)).Text(s.name);
      // A slot outside the subject's slot names leaves the connection column empty.
      rec.Text(b.slot >= 0 && static_cast<std::size_t>(b.slot) < s.slotNames.size() ? s.slotNames[b.slot]
                                                                                     : std::u16string());
      // Each moment appears twice, once as local ISO text and once as the raw Unix value; open is
      // written as 1 or 0.
      rec.Text(IsoTime(b.start)).Text(IsoTime(b.end)).Int(b.start).Int(b.end);
      rec.UInt(b.received).UInt(b.sent).UInt(b.flowAdjust).UInt(b.online).UInt(b.timeAdjust);
      rec.UInt(b.sessions).UInt(b.parts).Int(b.open ? 1 : 0);
      out += rec.Line();
    }
  return out;
}

std::string Summary(const ReportResult& r) {
  std::string out = CsvHeader({"subject_kind", "subject", "settlement_day", "today_received", "today_sent",
                               "today_online", "period_start", "period_end", "period_received", "period_sent",
                               "period_online", "period_sessions"});
  for (const SubjectReport& s : r.subjects) {
    CsvRecord rec;
    rec.Text(KindName(s.kind)).Text(s.name).Int(s.settlementDay);
    rec.UInt(s.today.received).UInt(s.today.sent).UInt(s.today.online);
    rec.Text(IsoTime(s.periodStart)).Text(IsoTime(s.periodEnd));
    rec.UInt(s.period.received).UInt(s.period.sent).UInt(s.period.online).UInt(s.period.sessions);
    out += rec.Line();
  }
  return out;
}

std::string Plans(const ReportResult& r) {
  std::string out = CsvHeader({"plan", "period_start", "period_end", "received", "sent", "billed_bytes",
                               "allowance_bytes", "remaining_bytes", "online", "billed_seconds",
                               "allowance_seconds", "remaining_seconds", "fee_li", "cost_li", "forecast_bytes",
                               "forecast_seconds", "forecast_cost_li"});
  for (const PlanReport& p : r.plans) {
    CsvRecord rec;
    rec.Text(PlanText(p.plan.name)).Text(TimeText(p.periodStart)).Text(TimeText(p.periodEnd));
    rec.UInt(p.bill.received).UInt(p.bill.sent).Int(p.bill.BilledBytes());
    // Both branches write the same number of fields, so the later columns stay aligned. Remaining
    // is signed and goes below zero once the billed bytes pass the allowance.
    if (p.plan.FreeFlow) rec.Int(p.allowanceBytes).Int(p.allowanceBytes - p.bill.BilledBytes());
    else rec.Text("").Text("");
    rec.UInt(p.bill.online).Int(p.bill.BilledSeconds());
    if (p.plan.FreeOnline) rec.Int(p.allowanceSeconds).Int(p.allowanceSeconds - p.bill.BilledSeconds());
    else rec.Text("").Text("");
    // The fee and the cost are converted to li through the plan's money unit.
    rec.Int(MoneyInLi(p.plan.FreeMoney, p.plan.FreeMoneyR)).Int(MoneyInLi(p.bill.cost, p.plan.FreeMoneyR));
    // Without a forecast the three forecast columns are left empty.
    if (p.hasForecast)
      rec.Int(p.forecastBytes).Int(p.forecastSeconds).Int(MoneyInLi(p.forecastCost, p.plan.FreeMoneyR));
    else
      rec.Text("").Text("").Text("");
    out += rec.Line();
  }
  return out;
}

std::string Alarms(const ReportResult& r) {
  std::string out = CsvHeader({"kind", "name", "measure", "source", "used", "limit", "crossed"});
  for (const AlarmReport& a : r.alarms) {
    CsvRecord rec;
    // The measure is bytes for a data alarm and seconds otherwise.
    rec.Text(KindName(a.kind)).Text(a.name).Text(a.data ? "bytes" : "seconds").Text(a.source);
    rec.Int(a.used).Int(a.limit).Int(a.crossed ? 1 : 0);
    out += rec.Line();
  }
  return out;
}

}  // namespace

std::string ReportCsv(const ReportResult& r) {
  // An alert result always gives the alarm table, whatever the view. Plan and compare share the
  // plan table, and views not listed give bucket rows.
  if (r.alert) return Alarms(r);
  switch (r.view) {
    case ReportView::kSummary: return Summary(r);
    case ReportView::kPlan:
    case ReportView::kCompare: return Plans(r);
    default: return Rows(r);
  }
}
