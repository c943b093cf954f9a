/*
 * Works out everything bytrove-report prints before any output starts. BuildReport resolves the
 * subjects: a named plan, a named connection or every connection. It then either collects alarms
 * for --alert or, for each subject, fixes the billing period, the read range and the rows,
 * streaming sessions from the history files through ReadSubject into a sink. Plan figures come
 * from PlanOfPeriod and PlanFigures, which split the sessions by slot, bill them through BillPlan
 * and project a forecast. A damaged history or plan file, an unknown plan or connection, or a
 * period the calendar cannot hold ends the build with an error text, while a missing history file
 * counts as no sessions.
 */
#include "history/cli/ReportQuery.h"

#include <algorithm>
#include <cmath>

#include "history/BillingPeriod.h"
#include "history/CReportRows.h"
#include "history/cli/ReportDevice.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "tariff/PlanForecast.h"
#include "tariff/UnitCode.h"

namespace {

// Streams one connection's sessions between from and to into sink, each tagged with slot. A
// missing file adds nothing and still succeeds; a damaged file fails with both the name and the
// path in the error.
bool ReadConnection(const ReportDevice& device, const std::u16string& name, int slot, std::int64_t from,
                    std::int64_t to, const SessionSink& sink, std::string& error) {
  const std::u16string path = device.HistoryPath(name);
  switch (ForEachHistorySession(path, from, to, slot, true, sink)) {
    case HistoryReadResult::kOk: return true;
    case HistoryReadResult::kMissing: return true;  // a connection never seen adds nothing
    case HistoryReadResult::kDamaged:
      error = "damaged history file of connection \"" + plat::WideToUtf8(name) + "\" (" +
              plat::WideToUtf8(path) + ")";
      return false;
  }
  // Reached only for a result outside the three handled cases.
  return false;
}

// A plan's connection names by slot, each counted once.
std::vector<std::u16string> PlanConnections(const TariffPlan& plan) {
  std::vector<std::u16string> names;
  for (int slot = 0; slot < kPlanConnectionSlots; ++slot) {
    std::u16string name(PlanText(plan.Connection[slot]));
    // A name repeated in a later slot, compared without case, is blanked so its sessions are read
    // only once. An entry is still pushed for every slot, so vector indices keep matching slot
    // numbers.
    for (int earlier = 0; earlier < slot; ++earlier)
      if (plat::EqualsNoCase(names[earlier], name)) name.clear();
    names.push_back(name);
  }
  return names;
}

// The subject's sessions in start order: a connection's straight from its
// file, a plan's gathered from its connections and merged.
bool ReadSubject(const ReportDevice& device, const SubjectReport& s, std::int64_t from, std::int64_t to,
                 const SessionSink& sink, std::string& error) {
  // A connection subject goes straight to the caller's sink on slot 0 with no buffering.
  if (s.kind == kSubjectConnection) return ReadConnection(device, s.name, 0, from, to, sink, error);
  std::vector<ReportSession> sessions;
  const SessionSink gather = [&](const ReportSession& x) { sessions.push_back(x); };
  for (int slot = 0; slot < static_cast<int>(s.slotNames.size()); ++slot) {
    std::u16string exact;
    // Empty slots and names with no history on the device are skipped; FindConnection supplies the
    // exact stored name used to build the path.
    if (s.slotNames[slot].empty() || !device.FindConnection(s.slotNames[slot], exact)) continue;
    if (!ReadConnection(device, exact, slot, from, to, gather, error)) return false;
  }
  // Sessions from different slots interleave in time, so they are buffered and merged by start
  // before they reach the sink.
  MergeSessionsByStart(sessions);
  for (const ReportSession& x : sessions) sink(x);
  return true;
}

bool ReadSubject(const ReportDevice& device, const SubjectReport& s, std::int64_t from, std::int64_t to,
                 std::vector<ReportSession>& sessions, std::string& error) {
  return ReadSubject(device, s, from, to, [&](const ReportSession& x) { sessions.push_back(x); }, error);
}

// Fails before any lookup when the plan file is damaged; a negative index from the lookup means no
// plan matched.
bool FindPlan(const ReportDevice& device, const std::u16string& name, TariffPlan& plan, std::string& error) {
  if (device.PlansDamaged()) {
    error = "damaged plan file \"\\Program Files\\Bytrove\\profile.xml\"";
    return false;
  }
  const int index = device.Plans().FindLastNoCase(name);
  if (index < 0) {
    error = "no such plan: \"" + plat::WideToUtf8(name) + "\"";
    return false;
  }
  plan = device.Plans().GetByIndex(index);
  return true;
}

PlanRounding RoundingOf(const ReportSettings& s) {
  PlanRounding r;
  r.flow = s.flowRounding;
  // A flow unit of zero or below from the settings becomes 0.
  r.flowUnit = s.flowUnit > 0 ? static_cast<std::uint32_t>(s.flowUnit) : 0;
  r.time = s.timeRounding;
  return r;
}

// Splits each slot's sessions into closed and open sums.
std::vector<PlanConnectionUsage> UsageBySlot(const std::vector<ReportSession>& sessions, std::size_t slots) {
  // At least one slot is allocated, so an empty slot list still yields one empty usage. Sessions
  // whose slot is outside the range are ignored.
  std::vector<PlanConnectionUsage> usage(std::max<std::size_t>(slots, 1));
  for (const ReportSession& s : sessions) {
    if (s.slot < 0 || static_cast<std::size_t>(s.slot) >= usage.size()) continue;
    // Open sessions are kept apart from closed ones because the evaluation treats the running
    // session as it stands.
    AddSession(s.open ? usage[s.slot].open : usage[s.slot].closed, s);
  }
  return usage;
}

PlanReport PlanFigures(const TariffPlan& plan, const ReportSettings& settings,
                       const std::vector<PlanConnectionUsage>& usage, std::int64_t start, std::int64_t end,
                       std::int64_t now) {
  PlanReport p;
  p.plan = plan;
  p.periodStart = start;
  p.periodEnd = end;
  p.bill = BillPlan(plan, RoundingOf(settings), usage);
  p.allowanceBytes = AllowanceBytes(plan);
  p.allowanceSeconds = AllowanceSeconds(plan);
  // The forecast carries the pace so far to the period's end, once the
  // period is old enough for a pace to mean anything (as the program shows it).
  const std::int64_t elapsed = std::min(now, end) - start;
  // elapsed is capped at the period's end. For example, 10 days into a 30-day period the scale is
  // 3, so 4 GB billed forecasts 12 GB. Before kForecastMinElapsed has passed, hasForecast stays
  // false.
  if (elapsed >= kForecastMinElapsed && end > start) {
    const double scale = static_cast<double>(end - start) / static_cast<double>(elapsed);
    p.hasForecast = true;
    p.forecastBytes = std::llround(static_cast<double>(p.bill.BilledBytes()) * scale);
    p.forecastSeconds = std::llround(static_cast<double>(p.bill.BilledSeconds()) * scale);
    // The projected usage is repriced rather than the cost being scaled, so the monthly fee is not
    // multiplied.
    p.forecastCost = PlanCost(plan, p.forecastBytes, p.forecastSeconds);
  }
  return p;
}

bool CurrentPeriod(std::int64_t now, int day, std::int64_t& start, std::int64_t& end, std::string& error) {
  // start and end bound the period holding now, with end excluded, as in SubjectReport.
  if (BillingPeriodOf(now, day, start, end)) return true;
  error = "the local calendar cannot hold the current billing period";
  return false;
}

bool PlanOfPeriod(const ReportDevice& device, const TariffPlan& plan, std::int64_t now, PlanReport& out,
                  std::string& error) {
  // A settlement day outside 1..31 falls back to 1.
  const int day = plan.CountDay >= 1 && plan.CountDay <= 31 ? plan.CountDay : 1;
  std::int64_t start = 0, end = 0;
  if (!CurrentPeriod(now, day, start, end, error)) return false;
  SubjectReport s;
  s.kind = kSubjectPlan;
  s.slotNames = PlanConnections(plan);
  std::vector<ReportSession> sessions;
  // The read range includes both ends while the period excludes end, hence end - 1.
  if (!ReadSubject(device, s, start, end - 1, sessions, error)) return false;
  out = PlanFigures(plan, device.Settings(), UsageBySlot(sessions, s.slotNames.size()), start, end, now);
  return true;
}

void AddAlarm(ReportResult& r, int kind, const std::u16string& name, bool data, const char* source,
              std::int64_t used, std::int64_t limit) {
  AlarmReport a;
  a.kind = kind;
  a.name = name;
  a.data = data;
  a.source = source;
  a.used = used;
  a.limit = limit;
  // Reaching the limit exactly counts as crossed.
  a.crossed = used >= limit;
  r.alarms.push_back(a);
}


bool PlanAlarms(const ReportDevice& device, const ReportOptions& o, std::int64_t now, ReportResult& r,
                std::string& error) {
  std::vector<TariffPlan> plans;
  // With --plan only that plan is checked, and a damaged plan file is an error. Otherwise every
  // plan is checked, and a damaged plan file just contributes no plans.
  if (!o.plan.empty()) {
    TariffPlan plan;
    if (!FindPlan(device, o.plan, plan, error)) return false;
    plans.push_back(plan);
  } else if (!device.PlansDamaged()) {
    for (int i = 0; i < device.Plans().Count(); ++i) plans.push_back(device.Plans().GetByIndex(i));
  }
  for (const TariffPlan& plan : plans) {
    PlanReport p;
    if (!PlanOfPeriod(device, plan, now, p, error)) return false;
    const std::u16string name(PlanText(plan.name));
    // A plan's alarm is a share of its allowance in percent, as the program
    // warns of it; an alarm that is on also reports the allowance used up.
    // Without the allowance there is no alarm.
    if (plan.AlermFlow > 0 && plan.FreeFlow > 0)
      AddAlarm(r, kSubjectPlan, name, true, "allowance", p.bill.BilledBytes(), p.allowanceBytes);
    if (plan.AlermOnline > 0 && plan.FreeOnline > 0)
      AddAlarm(r, kSubjectPlan, name, false, "allowance", p.bill.BilledSeconds(), p.allowanceSeconds);
    // The alarm limit is a percentage of the allowance with integer division: a 10 GB allowance
    // with AlermFlow 80 gives 8 GB.
    if (plan.AlermFlow > 0 && plan.FreeFlow > 0)
      AddAlarm(r, kSubjectPlan, name, true, "plan-alarm", p.bill.BilledBytes(),
               p.allowanceBytes * plan.AlermFlow / 100);
    if (plan.AlermOnline > 0 && plan.FreeOnline > 0)
      AddAlarm(r, kSubjectPlan, name, false, "plan-alarm", p.bill.BilledSeconds(),
               p.allowanceSeconds * plan.AlermOnline / 100);
    // Each plan's figures are kept beside its alarms.
    r.plans.push_back(p);
  }
  return true;
}

// The settings' alarms, as the program warns of them: the data moved today
// over every connection against the MB threshold, and each connection's
// running session against the minutes.
bool SettingsAlarms(const ReportDevice& device, const std::vector<std::u16string>& connections, std::int64_t now,
                    ReportResult& r, std::string& error) {
  const ReportSettings& st = device.Settings();
  const bool flow = st.flowAlarm && st.flowAlarmValue > 0;
  const bool online = st.onlineAlarm && st.onlineAlarmValue > 0;
  if (!flow && !online) return true;
  // Reading starts at whichever is earlier, midnight or now minus this window, so a session still
  // running since an earlier day is seen.
  constexpr std::int64_t kSessionLookBack = 62LL * 24 * 60 * 60;  // a session open longer is not looked for
  const std::int64_t today = plat::LocalMidnight(now);
  std::int64_t todayFlow = 0;
  for (const std::u16string& c : connections) {
    std::int64_t sessionSeconds = -1;
    const SessionSink sum = [&](const ReportSession& x) {
      // Only sessions started today add to today's flow, net of flowAdjust; an open session begun
      // yesterday adds nothing.
      if (x.start >= today) todayFlow += static_cast<std::int64_t>(x.received + x.sent) - static_cast<std::int64_t>(x.flowAdjust);
      // The last open session seen sets the running time; -1 means no session is open, and then no
      // session alarm is added.
      if (x.open) sessionSeconds = static_cast<std::int64_t>(x.online);
    };
    if (!ReadConnection(device, c, 0, std::min(today, now - kSessionLookBack), now, sum, error)) return false;
    if (online && sessionSeconds >= 0)
      AddAlarm(r, kSubjectConnection, c, false, "session-alarm", sessionSeconds,
               AmountIn(kUnitMinute, st.onlineAlarmValue, kUnitSecond));
  }
  // One day alarm covers all connections together, with an empty name; the MB threshold is
  // converted to bytes.
  if (flow) AddAlarm(r, kSubjectConnection, u"", true, "day-alarm", todayFlow, AmountIn(kUnitMB, st.flowAlarmValue, kUnitB));
  return true;
}

}  // namespace

bool ReportResult::AnyAlarmCrossed() const {
  for (const AlarmReport& a : alarms)
    if (a.crossed) return true;
  return false;
}

bool BuildReport(const ReportDevice& device, const ReportOptions& o, std::int64_t now, ReportResult& r,
                 std::string& error) {
  // Starts from a fresh result, so nothing from an earlier build survives into this one.
  r = ReportResult();
  r.view = o.view;
  r.now = now;
  r.alert = o.alert;

  // The subjects: the plan named, the connection named, or every connection.
  std::vector<SubjectReport> subjects;
  TariffPlan subjectPlan;
  if (!o.plan.empty()) {
    if (!FindPlan(device, o.plan, subjectPlan, error)) return false;
    SubjectReport s;
    s.kind = kSubjectPlan;
    s.name = PlanText(subjectPlan.name);
    s.slotNames = PlanConnections(subjectPlan);
    s.settlementDay = subjectPlan.CountDay >= 1 && subjectPlan.CountDay <= 31 ? subjectPlan.CountDay : 1;
    subjects.push_back(s);
  } else {
    std::vector<std::u16string> names;
    if (!o.connection.empty()) {
      std::u16string exact;
      if (!device.FindConnection(o.connection, exact)) {
        error = "no such connection: \"" + plat::WideToUtf8(o.connection) + "\" (no history file in " +
                plat::WideToUtf8(device.Settings().workDir) + ")";
        return false;
      }
      names.push_back(exact);
    } else {
      names = device.Connections();
    }
    for (const std::u16string& n : names) {
      SubjectReport s;
      s.name = n;
      s.slotNames = {n};
      // Each connection subject keeps its own settlement day from the device.
      s.settlementDay = device.SettlementDayOf(n);
      subjects.push_back(s);
    }
  }

  // Alert mode stops here and builds no rows. With --plan the settings' alarms are left out;
  // otherwise they cover the connection subjects.
  if (o.alert) {
    std::vector<std::u16string> connections;
    for (const SubjectReport& s : subjects)
      if (s.kind == kSubjectConnection) connections.push_back(s.name);
    return PlanAlarms(device, o, now, r, error) &&
           (!o.plan.empty() || SettingsAlarms(device, connections, now, r, error));
  }

  // The plan view is only set when --plan was given, so subjectPlan was filled above.
  if (o.view == ReportView::kPlan) {
    PlanReport p;
    if (!PlanOfPeriod(device, subjectPlan, now, p, error)) return false;
    r.plans.push_back(p);
  }
  // The summary shows every plan's period beside the connections.
  if (o.view == ReportView::kSummary && o.connection.empty() && !device.PlansDamaged())
    for (int i = 0; i < device.Plans().Count(); ++i) {
      PlanReport p;
      if (!PlanOfPeriod(device, device.Plans().GetByIndex(i), now, p, error)) return false;
      r.plans.push_back(p);
    }

  for (SubjectReport& s : subjects) {
    std::int64_t periodStart = 0, periodEnd = 0;
    if (!CurrentPeriod(now, s.settlementDay, periodStart, periodEnd, error)) return false;
    s.periodStart = periodStart;
    s.periodEnd = periodEnd;
    const bool wholeHistory = o.view == ReportView::kDays || o.view == ReportView::kMonths;
    // Default range: days and months read the whole history, the other views read the current
    // billing period, ending at periodEnd - 1 because the period end is excluded. --from and --to
    // override either end.
    s.from = o.hasFrom ? o.from : wholeHistory ? 0 : periodStart;
    s.to = o.hasTo ? o.to : wholeHistory ? kReportNoEnd : periodEnd - 1;
    // The summary reads from the period start with no end, and the today and period sums below
    // filter the sessions themselves.
    if (o.view == ReportView::kSummary && !o.hasFrom && !o.hasTo) s.to = kReportNoEnd;
    BucketKind kind = BucketKind::kSession;
    if (o.view == ReportView::kDays) kind = BucketKind::kDay;
    if (o.view == ReportView::kMonths) kind = BucketKind::kBillingPeriod;
    // Days and months are summed as the sessions stream by; the other views
    // keep the (one period's) sessions.
    std::vector<ReportSession> sessions;
    ReportBucketer bucketer(kind, s.settlementDay);
    const SessionSink sink = [&](const ReportSession& x) {
      if (kind == BucketKind::kSession)
        sessions.push_back(x);
      else
        bucketer.Add(x);
    };
    // A range whose to lies before from reads nothing and leaves the rows empty.
    if (s.to >= s.from && !ReadSubject(device, s, s.from, s.to, sink, error)) return false;
    // The buckets are moved out of the bucketer, which is not used afterwards.
    s.rows = kind == BucketKind::kSession ? BucketSessions(sessions, kind) : std::move(bucketer.Buckets());
    s.total = SumBuckets(s.rows);
    // The total is labelled with the range start, not with the first row's start.
    s.total.start = s.from;

    if (o.view == ReportView::kSummary) {
      const std::int64_t todayStart = plat::LocalMidnight(now);
      std::vector<ReportSession> today, period;
      for (const ReportSession& x : sessions) {
        if (x.start >= periodStart && x.start < periodEnd) period.push_back(x);
        // Sessions are assigned by start time. Today keeps only those started between local
        // midnight and now, so with an earlier --now the later sessions are left out.
        if (x.start >= todayStart && x.start <= now) today.push_back(x);
      }
      s.today = SumBuckets(BucketSessions(today, BucketKind::kSession));
      s.today.start = todayStart;
      s.period = SumBuckets(BucketSessions(period, BucketKind::kSession));
      s.period.start = periodStart;
      s.period.end = periodEnd;
    }
    if (o.view == ReportView::kCompare) {
      const auto usage = UsageBySlot(sessions, s.slotNames.size());
      // The comparison needs the plan list, so a damaged plan file is an error here even after the
      // sessions were read.
      if (device.PlansDamaged()) {
        error = "damaged plan file \"\\Program Files\\Bytrove\\profile.xml\"";
        return false;
      }
      // Each plan is billed over the read range: an open end is closed at now, and an inclusive to
      // becomes an exclusive end by adding 1.
      for (int i = 0; i < device.Plans().Count(); ++i)
        r.plans.push_back(PlanFigures(device.Plans().GetByIndex(i), device.Settings(), usage, s.from,
                                      s.to == kReportNoEnd ? now : s.to + 1, now));
    }
  }
  r.subjects = std::move(subjects);
  // With zero or several subjects the per-subject comparisons are dropped; each subject becomes
  // one usage slot priced together, and with no subjects no plan remains.
  if (o.view == ReportView::kCompare && r.subjects.size() != 1) {
    // Every connection together: the sum priced once.
    std::vector<ReportSession> all;
    std::vector<PlanConnectionUsage> usage;
    r.plans.clear();
    for (const SubjectReport& s : r.subjects) {
      PlanConnectionUsage u;
      for (const ReportBucket& b : s.rows) {
        // These rows are session buckets, so open marks a running session.
        ReportBucket& t = b.open ? u.open : u.closed;
        t.received += b.received;
        t.sent += b.sent;
        t.flowAdjust += b.flowAdjust;
        t.online += b.online;
        t.timeAdjust += b.timeAdjust;
      }
      usage.push_back(u);
    }
    // The first subject's range bounds the combined period for every plan.
    if (!r.subjects.empty())
      for (int i = 0; i < device.Plans().Count(); ++i)
        r.plans.push_back(PlanFigures(device.Plans().GetByIndex(i), device.Settings(), usage,
                                      r.subjects.front().from, r.subjects.front().to + 1, now));
  }
  return true;
}
