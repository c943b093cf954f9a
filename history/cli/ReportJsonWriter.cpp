/*
 * Writes a ReportResult as one JSON document. Object builds an object member by member from values
 * that are already encoded, Array joins encoded items, and Quote escapes text into JSON strings.
 * Row, Subject, Plan and Alarm each encode one report item with these. ReportJson chooses which
 * sections to write from the view and the alert flag.
 */
#include <cstdio>

#include "history/cli/ReportWriters.h"
#include "platform/base/Text.h"
#include "tariff/PlanStore.h"
#include "tariff/UnitCode.h"

namespace {

std::string Quote(std::u16string_view text) {
  const std::string utf8 = plat::WideToUtf8(text);
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// ASCII text is widened and then encoded back, so it takes the same escaping path as wide text.
std::string Quote(const std::string& ascii) { return Quote(plat::Utf8ToWide(ascii)); }

// An object written member by member.
class Object {
 public:
  // The first member opens the brace and each later member is preceded by a comma. The key is
  // written unescaped, and json must already be valid JSON text.
  Object& Raw(const char* key, const std::string& json) {
    text_ += first_ ? "{" : ",";
    first_ = false;
    text_ += "\"";
    text_ += key;
    text_ += "\":";
    text_ += json;
    return *this;
  }
  Object& Int(const char* key, std::int64_t v) { return Raw(key, std::to_string(v)); }
  Object& UInt(const char* key, std::uint64_t v) { return Raw(key, std::to_string(v)); }
  Object& Bool(const char* key, bool v) { return Raw(key, v ? "true" : "false"); }
  Object& Text(const char* key, std::u16string_view v) { return Raw(key, Quote(v)); }
  Object& Ascii(const char* key, const std::string& v) { return Raw(key, Quote(v)); }
  // The no-end marker is written as null rather than as a time string.
  Object& Time(const char* key, std::int64_t t) { return Raw(key, t == kReportNoEnd ? "null" : Quote(IsoTime(t))); }
  // An object with no members gives {}. Otherwise the text is moved out, so Done should be called
  // only once per object.
  std::string Done() {
    if (first_) return "{}";
    text_ += '}';
    return std::move(text_);
  }

 private:
  std::string text_;
  bool first_ = true;
};

template <typename T, typename F>
std::string Array(const std::vector<T>& items, F each) {
  std::string out = "[";
  out.reserve(items.size() * 320);  // a day's row is about 270 bytes
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += each(items[i]);
  }
  out += ']';
  return out;
}

// These are the six figures that every bucket-shaped object carries; rows, today, period and total
// all share them.
void Figures(Object& o, const ReportBucket& b) {
  o.UInt("received", b.received).UInt("sent", b.sent).UInt("flow_adjust", b.flowAdjust);
  o.UInt("online", b.online).UInt("time_adjust", b.timeAdjust).UInt("sessions", b.sessions);
}

// The alert flag overrides the view. Summary, and any view value not listed, ends in "summary".
const char* ViewName(ReportView v, bool alert) {
  if (alert) return "alert";
  switch (v) {
    case ReportView::kSessions: return "sessions";
    case ReportView::kDays: return "days";
    case ReportView::kMonths: return "months";
    case ReportView::kPlan: return "plan";
    case ReportView::kCompare: return "compare";
    case ReportView::kSummary: break;
  }
  return "summary";
}

std::string Row(const SubjectReport& s, const ReportBucket& b) {
  Object o;
  o.Time("start", b.start).Int("start_unix", b.start).Time("end", b.end).Int("end_unix", b.end);
  Figures(o, b);
  o.UInt("records", b.parts);
  // A slot outside the subject's slot names gives a null connection.
  if (b.slot >= 0 && static_cast<std::size_t>(b.slot) < s.slotNames.size())
    o.Text("connection", s.slotNames[b.slot]);
  else
    o.Raw("connection", "null");
  o.Bool("open", b.open);
  return o.Done();
}

std::string Subject(const ReportResult& r, const SubjectReport& s) {
  Object o;
  o.Ascii("kind", s.kind == kSubjectPlan ? "plan" : "connection").Text("name", s.name);
  std::vector<std::u16string> connections;
  // Empty slot names are left out of the connection list.
  for (const auto& n : s.slotNames)
    if (!n.empty()) connections.push_back(n);
  o.Raw("connections", Array(connections, [](const std::u16string& n) { return Quote(n); }));
  o.Int("settlement_day", s.settlementDay);
  o.Time("from", s.from).Time("to", s.to);
  // The summary view gives today and period objects instead of rows. The plan and compare views
  // give neither, and every other view lists the rows. The total is written in all views.
  if (r.view == ReportView::kSummary) {
    Object today;
    today.Time("start", s.today.start);
    Figures(today, s.today);
    Object period;
    period.Time("start", s.periodStart).Time("end", s.periodEnd);
    Figures(period, s.period);
    o.Raw("today", today.Done()).Raw("period", period.Done());
  } else if (r.view != ReportView::kCompare && r.view != ReportView::kPlan) {
    o.Raw("rows", Array(s.rows, [&](const ReportBucket& b) { return Row(s, b); }));
  }
  Object total;
  Figures(total, s.total);
  o.Raw("total", total.Done());
  return o.Done();
}

std::string Plan(const PlanReport& p) {
  Object o;
  o.Text("name", PlanText(p.plan.name)).UInt("id", p.plan.id).Int("settlement_day", p.plan.CountDay);
  o.Time("period_start", p.periodStart).Time("period_end", p.periodEnd);
  o.UInt("received", p.bill.received).UInt("sent", p.bill.sent).Int("billed_bytes", p.bill.BilledBytes());
  o.UInt("online", p.bill.online).Int("billed_seconds", p.bill.BilledSeconds());
  // Without included volume or time, the allowance and remaining members are null. Remaining is
  // signed and can go below zero.
  if (p.plan.FreeFlow) o.Int("allowance_bytes", p.allowanceBytes).Int("remaining_bytes", p.allowanceBytes - p.bill.BilledBytes());
  else o.Raw("allowance_bytes", "null").Raw("remaining_bytes", "null");
  if (p.plan.FreeOnline)
    o.Int("allowance_seconds", p.allowanceSeconds).Int("remaining_seconds", p.allowanceSeconds - p.bill.BilledSeconds());
  else o.Raw("allowance_seconds", "null").Raw("remaining_seconds", "null");
  o.Text("money_unit", UnitName(p.plan.FreeMoneyR));
  // Money figures are integers in li, converted through the plan's money unit, which is also named
  // in money_unit.
  o.Int("fee_li", MoneyInLi(p.plan.FreeMoney, p.plan.FreeMoneyR)).Int("cost_li", MoneyInLi(p.bill.cost, p.plan.FreeMoneyR));
  if (p.hasForecast) {
    Object f;
    f.Int("billed_bytes", p.forecastBytes).Int("billed_seconds", p.forecastSeconds);
    f.Int("cost_li", MoneyInLi(p.forecastCost, p.plan.FreeMoneyR));
    o.Raw("forecast", f.Done());
  } else {
    o.Raw("forecast", "null");
  }
  return o.Done();
}

std::string Alarm(const AlarmReport& a) {
  Object o;
  o.Ascii("kind", a.kind == kSubjectPlan ? "plan" : "connection").Text("name", a.name);
  o.Ascii("measure", a.data ? "bytes" : "seconds").Ascii("source", a.source);
  o.Int("used", a.used).Int("limit", a.limit).Bool("crossed", a.crossed);
  return o.Done();
}

}  // namespace

std::string ReportJson(const ReportResult& r) {
  Object o;
  o.Ascii("schema", "bytrove-report").Int("version", kReportJsonVersion);
  o.Time("generated", r.now).Int("generated_unix", r.now).Ascii("view", ViewName(r.view, r.alert));
  if (r.alert) {
    // In alert mode the document holds only the alarms and whether any was crossed, with no
    // subjects.
    o.Raw("alarms", Array(r.alarms, Alarm)).Bool("crossed", r.AnyAlarmCrossed());
  } else {
    o.Raw("subjects", Array(r.subjects, [&](const SubjectReport& s) { return Subject(r, s); }));
    // Plans are listed only for the plan, compare and summary views.
    if (r.view == ReportView::kPlan || r.view == ReportView::kCompare || r.view == ReportView::kSummary)
      o.Raw("plans", Array(r.plans, Plan));
  }
  std::string out = o.Done();
  // Escaping keeps raw newlines out of the text, so the whole document is one line, which ends
  // here.
  out += '\n';
  return out;
}
