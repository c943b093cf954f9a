/*
 * Reads the dialog's sessions from the model through CReportSource and sums them into per-session,
 * per-day or per-month buckets, both for the list rows and for the chart. Sessions also fills the
 * slot names that the rows use to name a plan's connection. PlanAllowance gives the chart a plan's
 * included bytes and its settlement day. Each entry point reads the sessions afresh on every call.
 */
#include "history/ReportDialogData.h"

#include <algorithm>

#include "history/BillingPeriod.h"
#include "history/CReportRows.h"
#include "history/CReportSource.h"
#include "monitor/CDataCenter.h"
#include "tariff/PlanStore.h"
#include "tariff/UnitCode.h"

namespace {

// Any mode other than per day or per month buckets by session.
BucketKind KindOf(int mode) {
  return mode == kReportPerDay ? BucketKind::kDay : mode == kReportPerMonth ? BucketKind::kMonth : BucketKind::kSession;
}

std::vector<ReportSession> Sessions(CDataCenter* model, const ReportDialogQuery& q,
                                    std::vector<std::u16string>& slotNames) {
  std::vector<ReportSession> sessions;
  // With no model, no subject kind or an empty name there are no sessions, and so no rows and no
  // bars.
  if (!model || q.subjectKind == 0 || q.subjectName.empty()) return sessions;
  CReportSource source(model);
  for (const CReportSource::Entry& e : source.Read(q.subjectKind, q.subjectName, q.start, q.end, slotNames)) {
    ReportSession s;
    s.start = e.record.start;
    s.received = e.record.received;
    s.sent = e.record.sent;
    s.flowAdjust = e.record.flowAdjust;
    s.online = e.record.online;
    s.timeAdjust = e.record.timeAdjust;
    s.slot = e.slot;
    sessions.push_back(s);
  }
  return sessions;
}

// The plan's included volume in bytes; 0 for a connection or a plan without one.
std::uint64_t PlanAllowance(CDataCenter* model, const ReportDialogQuery& q, int& settlementDay) {
  settlementDay = 1;
  if (!model || q.subjectKind != kReportPlan) return 0;
  // The plan store is read only while the model is locked.
  model->Lock();
  TariffPlan plan;
  if (PlanStore* plans = model->Plans()) plan = plans->GetByName(q.subjectName);
  model->Unlock();
  // A settlement day outside 1 to 31 leaves the default of 1. A plan with no included volume, or
  // one whose unit fails to convert, gives 0, which the chart takes as no allowance.
  if (plan.CountDay >= 1 && plan.CountDay <= 31) settlementDay = plan.CountDay;
  double bytes = 0;
  if (plan.FreeFlow <= 0 || !ConvertUnit(plan.FreeFlowR, plan.FreeFlow, kUnitB, bytes)) return 0;
  return static_cast<std::uint64_t>(bytes);
}

}  // namespace

ReportDialogRows ReadReportDialogRows(CDataCenter* model, const ReportDialogQuery& q) {
  ReportDialogRows out;
  std::vector<std::u16string> slotNames;
  out.rows = BucketSessions(Sessions(model, q, slotNames), KindOf(q.mode));
  for (const ReportBucket& b : out.rows) {
    std::u16string shown;
    // connections stays parallel to rows, with one entry per bucket, and the entry is empty when
    // no name applies.
    if (q.subjectKind == kReportConnection)
      shown = q.subjectName;
    else if (q.mode == kReportPerSession && b.slot >= 0 && static_cast<std::size_t>(b.slot) < slotNames.size())
      shown = slotNames[b.slot];
    out.connections.push_back(shown);
  }
  return out;
}

HistoryChart ReportDialogChart(CDataCenter* model, const ReportDialogQuery& q, std::u16string_view title) {
  HistoryChart chart;
  chart.title = title;
  chart.perMonth = q.mode == kReportPerMonth;
  // Per-session mode still charts days.
  const BucketKind kind = chart.perMonth ? BucketKind::kMonth : BucketKind::kDay;
  std::vector<std::u16string> slotNames;
  const auto buckets = BucketSessions(Sessions(model, q, slotNames), kind);
  // An end before the start gives no bars. Otherwise empty days or months are filled from start up
  // to end - 1, but never before start.
  if (q.end >= q.start) chart.bars = FillBucketGaps(buckets, kind, 1, q.start, std::max(q.start, q.end - 1));
  int day = 1;
  const std::uint64_t allowance = PlanAllowance(model, q, day);
  std::int64_t periodStart = 0, periodEnd = 0;
  if (allowance && BillingPeriodOf(q.start, day, periodStart, periodEnd))
    chart.allowance = chart.perMonth ? allowance : DailyAllowance(allowance, periodStart, periodEnd);
  return chart;
}
