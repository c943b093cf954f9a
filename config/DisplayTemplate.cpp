/*
 * Expands a display template by replacing each placeholder "<kind_name_field_unit>" that sits
 * within one line with a value read through CTemplateSource. ExpandShorthands first rewrites lines
 * that use the "活动连接" or "上次连接" kinds into explicit connection placeholders. ExpandTemplate then
 * collects the distinct placeholders, reads each connection or plan once, and formats every field
 * with ConnectionValue or PlanValue. A final single pass writes the values into the text.
 * KnownNames is shared by both passes and reads each name list at most once, so names that contain
 * "_" still split correctly. Any bracketed text that resolves to nothing is replaced by empty
 * text.
 */
#include "config/DisplayTemplate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "config/ValueFormat.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "tariff/PlanForecast.h"
#include "tariff/PlanStore.h"
#include "tariff/SettlementDate.h"
#include "tariff/UnitCode.h"

namespace {

// Look-ups only serve the connection and plan kinds; the two shorthand kinds are rewritten into
// the connection kind before that.
constexpr std::u16string_view kConnectionKind = u"连接";
constexpr std::u16string_view kPlanKind = u"资费";
constexpr std::u16string_view kActiveShorthand = u"活动连接";
constexpr std::u16string_view kLastShorthand = u"上次连接";

// One placeholder: the text between "<" and ">" and its parts.
struct Placeholder {
  std::u16string_view inner;
  std::u16string_view kind, name, field, unit;
};

Placeholder Split(std::u16string_view inner) {
  Placeholder p;
  p.inner = inner;
  // Each part runs up to the next "_". Anything after a fourth "_" is dropped: "a_b_c_d_e" gives
  // unit "d" and loses "e". "连接_A_发送_MB" gives kind 连接, name A, field 发送 and unit MB.
  std::u16string_view* parts[] = {&p.kind, &p.name, &p.field, &p.unit};
  std::size_t at = 0;
  for (auto* part : parts) {
    const std::size_t end = std::min(inner.find(u'_', at), inner.size());
    *part = inner.substr(at, end - at);
    if (end >= inner.size()) break;
    at = end + 1;
  }
  return p;
}

// The statistics table's names and the plans' names, each read on first need.
class KnownNames {
 public:
  explicit KnownNames(CTemplateSource& source) : source_(source) {}
  // The plan kind uses PlanNames, and every other kind uses the connection names; each list is
  // fetched on the first call only.
  const std::vector<std::u16string>& Get(std::u16string_view kind) {
    if (kind == kPlanKind) {
      if (!plansRead_) plans_ = source_.PlanNames(), plansRead_ = true;
      return plans_;
    }
    if (!read_) {
      read_ = true;
      const int count = source_.ConnectionCount();
      for (int i = 0; i < count; ++i) names_.push_back(source_.ConnectionName(i));
    }
    return names_;
  }

 private:
  CTemplateSource& source_;
  bool read_ = false;
  bool plansRead_ = false;
  std::vector<std::u16string> names_;
  std::vector<std::u16string> plans_;
};

// A connection's or plan's name may hold "_" itself ("My_Net"): after the
// kind, the longest known name that the rest starts with, followed by "_"
// or the end, is the name; the field and unit follow it. Names without "_"
// split as before.
Placeholder SplitKnown(std::u16string_view inner, KnownNames& known) {
  Placeholder p = Split(inner);
  // Only connection and plan placeholders with at least three parts are reconsidered; shorter ones
  // have no field to shift.
  if ((p.kind != kConnectionKind && p.kind != kPlanKind) || p.field.empty()) return p;
  const std::u16string_view rest = inner.substr(p.kind.size() + 1);
  // best starts at the plain split's name length, so only a longer known name can replace it.
  std::size_t best = p.name.size();
  for (const auto& n : known.Get(p.kind)) {
    // A candidate must fit in rest and be followed by "_" or by the end of rest.
    if (n.size() <= best || n.size() > rest.size() || (n.size() < rest.size() && rest[n.size()] != u'_')) continue;
    // Example: with known name "My_Net", "连接_My_Net_发送" splits plainly as name "My", field "Net"
    // and unit "发送". rest is "My_Net_发送", and rest[6] is "_", so best becomes 6. The result is
    // name "My_Net" and field "发送", keeping the template's own spelling.
    if (plat::EqualsNoCase(rest.substr(0, n.size()), n)) best = n.size();
  }
  if (best == p.name.size()) return p;
  p.name = rest.substr(0, best);
  p.field = p.unit = {};
  // When the name ends rest, field and unit stay empty.
  if (best < rest.size()) {
    const std::u16string_view tail = rest.substr(best + 1);
    const std::size_t cut = std::min(tail.find(u'_'), tail.size());
    p.field = tail.substr(0, cut);
    if (cut < tail.size()) p.unit = tail.substr(cut + 1, std::min(tail.find(u'_', cut + 1), tail.size()) - cut - 1);
  }
  return p;
}

// Calls f(begin, end) for each placeholder of the text: begin at its "<",
// end just past its ">". Placeholders live within one line: a "<" with no
// ">" after it on the same line is plain text.
template <class F>
void ForEachPlaceholder(std::u16string_view text, F f) {
  std::size_t at = 0;
  // A second "<" before the ">" stays inside the inner text. Once no ">" is left, the rest of the
  // text holds no placeholders.
  while ((at = text.find(u'<', at)) != std::u16string_view::npos) {
    const std::size_t close = text.find(u'>', at + 1);
    if (close == std::u16string_view::npos) return;
    const std::size_t lineEnd = text.find(u'\n', at + 1);
    // Example: in "a<b\n<c>" the first "<" finds its ">" only past the line feed, so the scan
    // resumes at the next line and reports "<c>".
    if (lineEnd < close) {
      at = lineEnd + 1;
      continue;
    }
    f(at, close + 1);
    at = close + 1;
  }
}

std::u16string_view KindOf(std::u16string_view text, std::size_t begin, std::size_t end) {
  // The length end - begin - 2 strips both brackets.
  return Split(text.substr(begin + 1, end - begin - 2)).kind;
}

bool LineHasKind(std::u16string_view line, std::u16string_view kind) {
  bool found = false;
  // A line counts only when the shorthand is a placeholder's kind, as in "<活动连接_当日流量>", not when
  // it merely appears in the text.
  ForEachPlaceholder(line, [&](std::size_t b, std::size_t e) { found = found || KindOf(line, b, e) == kind; });
  return found;
}

// Built by appending: "literal" + string trips a false -Wrestrict in g++ 12.
std::u16string Prefixed(std::u16string_view prefix, std::u16string_view text) {
  std::u16string s;
  s.reserve(prefix.size() + text.size());
  s.append(prefix).append(text);
  return s;
}

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  // The scan continues past the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::u16string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// Pass 1: lines with "活动连接" become one copy per active connection that
// the template does not name itself; "上次连接" becomes the connection whose
// last finished session started latest. Without such a connection the line
// is left empty.
std::u16string ExpandShorthands(std::u16string_view text, CTemplateSource& source, KnownNames& known) {
  if (text.find(kActiveShorthand) == std::u16string_view::npos &&
      text.find(kLastShorthand) == std::u16string_view::npos)
    return std::u16string(text);

  // Connections that the template names explicitly are left out of the active copies, so they are
  // not listed twice.
  std::vector<std::u16string_view> named;
  ForEachPlaceholder(text, [&](std::size_t b, std::size_t e) {
    const Placeholder p = SplitKnown(text.substr(b + 1, e - b - 2), known);
    if (p.kind == kConnectionKind) named.push_back(p.name);
  });
  auto isNamed = [&](std::u16string_view name) {
    return std::any_of(named.begin(), named.end(), [&](auto n) { return plat::EqualsNoCase(n, name); });
  };

  // Looked up once, on the first line that needs them.
  bool tableRead = false;
  std::vector<std::u16string> active;
  std::u16string latest;
  auto readTable = [&] {
    if (tableRead) return;
    tableRead = true;
    // Starting at 0 means a connection whose last session start is zero or less is never chosen as
    // the latest.
    std::int64_t latestStart = 0;
    const int count = source.ConnectionCount();
    for (int i = 0; i < count; ++i) {
      std::u16string name = source.ConnectionName(i);
      if (source.IsConnectionUp(name) && !isNamed(name)) active.push_back(name);
      const std::int64_t start = source.LastSessionStart(name);
      if (start > latestStart) {  // ties keep the earlier connection
        latestStart = start;
        latest = name;
      }
    }
  };

  std::u16string out;
  std::size_t lineStart = 0;
  while (true) {
    const std::size_t lineEnd = std::min(text.find(u'\n', lineStart), text.size());
    const std::u16string_view line = text.substr(lineStart, lineEnd - lineStart);
    // Each line yields at least one copy, possibly empty, so the line count and the line feeds
    // stay in step.
    std::vector<std::u16string> copies{std::u16string(line)};
    if (LineHasKind(line, kActiveShorthand)) {
      readTable();
      copies.clear();
      for (const auto& name : active) {
        copies.emplace_back(line);
        // Example: "<活动连接_当日流量>" with active connection "A" becomes "<连接_A_当日流量>", which the later
        // passes resolve as usual.
        ReplaceAll(copies.back(), u"<活动连接", Prefixed(u"<连接_", name));
      }
      // With no active connection the line stays as an empty line rather than being removed.
      if (copies.empty()) copies.emplace_back();
    }
    if (LineHasKind(line, kLastShorthand)) {
      readTable();
      for (auto& copy : copies) {
        // The "上次连接" rewrite applies to every copy, so one line can hold both shorthands.
        if (latest.empty()) copy.clear();
        else ReplaceAll(copy, u"<上次连接", Prefixed(u"<连接_", latest));
      }
    }
    for (const auto& copy : copies) {
      out += copy;
      out += u'\n';
    }
    if (lineEnd >= text.size()) break;
    lineStart = lineEnd + 1;
  }
  // Every line appended a line feed, so one is always there to drop. A template ending in "\n"
  // gives a last empty line, so "x\n" comes back as "x\n".
  out.pop_back();  // the final line feed
  return out;
}

std::int64_t Traffic(const HistoryRecord& r) {
  // Both directions are counted, less the flow adjustment; the result can fall below zero.
  return static_cast<std::int64_t>(r.received + r.sent) - static_cast<std::int64_t>(r.flowAdjust);
}
std::int64_t OnlineTime(const HistoryRecord& r) {
  return static_cast<std::int64_t>(r.online) - static_cast<std::int64_t>(r.timeAdjust);
}

std::int64_t RoundUp(std::int64_t v, std::uint32_t unit) {
  // Example: 1500 with unit 1024 leaves 476 over, so the result is 1500 + 1024 - 476 = 2048. A
  // unit of 0, or a value of zero or less, leaves the value as it is.
  if (!unit || v <= 0 || v % unit == 0) return v;
  return v + unit - v % unit;
}

// Traffic and durations that can fall below zero (a plan's remainder) print
// with a minus sign rather than wrapping.
std::u16string SignedTraffic(std::int64_t bytes, char16_t mode) {
  if (bytes >= 0) return std::u16string(FormatTraffic(static_cast<std::uint64_t>(bytes), mode).View());
  // The sign is printed separately, and FormatTraffic gets the magnitude.
  return Prefixed(u"-", FormatTraffic(static_cast<std::uint64_t>(-bytes), mode).View());
}

std::u16string SignedDuration(std::int64_t seconds, char16_t mode) {
  if (seconds >= 0) return std::u16string(FormatDuration(static_cast<std::uint64_t>(seconds), mode).View());
  return Prefixed(u"-", FormatDuration(static_cast<std::uint64_t>(-seconds), mode).View());
}

std::u16string DateTimeOf(std::int64_t t, std::u16string_view style) {
  plat::SystemTime local;
  // A time that cannot be converted to local time prints as empty text.
  if (!plat::TimeToLocal(t, local)) return {};
  return std::u16string(FormatDateTime(local, style).View());
}

std::u16string ConnectionValue(const TemplateConnection& c, const Placeholder& p) {
  const std::u16string_view f = p.field;
  // The unit part selects both format modes, and each field uses only the mode that suits it.
  const char16_t traffic = TrafficModeForUnit(p.unit);
  const char16_t duration = DurationModeForUnit(p.unit);
  if (f == u"名称") return c.name;

  if (f == u"开始时间" || f == u"当前流量" || f == u"发送" || f == u"接收" || f == u"当前时长" ||
      f == u"速度" || f == u"IP地址") {
    // Current-session fields are empty while the connection is down; a zero start time also prints
    // empty.
    if (!c.active) return {};
    if (f == u"开始时间") return c.current.start ? DateTimeOf(c.current.start, p.unit) : std::u16string();
    if (f == u"当前流量") return SignedTraffic(Traffic(c.current), traffic);
    if (f == u"发送") return SignedTraffic(static_cast<std::int64_t>(c.current.sent), traffic);
    if (f == u"接收") return SignedTraffic(static_cast<std::int64_t>(c.current.received), traffic);
    if (f == u"当前时长") return SignedDuration(OnlineTime(c.current), duration);
    if (f == u"速度") return std::u16string(FormatSpeed(c.lastDelta).View());
    return std::u16string(FormatIpAddress(c.ipAddress).View());
  }

  // Closed sessions in whole units, then what of the open session they do
  // not hold yet (a session continued past 4 GiB has earlier records in
  // the totals already).
  const std::int64_t liveTraffic = c.active ? Traffic(c.current) - Traffic(c.inTotals) : 0;
  const std::int64_t liveTime = c.active ? OnlineTime(c.current) - OnlineTime(c.inTotals) : 0;
  // Example: today's closed traffic of 1500 with flowUnit 1024 rounds to 2048. Adding a live 300
  // gives 2348.
  if (f == u"当日流量") return SignedTraffic(RoundUp(Traffic(c.today), c.flowUnit) + liveTraffic, traffic);
  if (f == u"当月流量") return SignedTraffic(RoundUp(Traffic(c.month), c.flowUnit) + liveTraffic, traffic);
  if (f == u"当日时长") return SignedDuration(RoundUp(OnlineTime(c.today), c.timeUnit) + liveTime, duration);
  if (f == u"当月时长") return SignedDuration(RoundUp(OnlineTime(c.month), c.timeUnit) + liveTime, duration);

  if (f == u"上次连接时间" || f == u"上次连接流量" || f == u"上次发送" || f == u"上次接收" || f == u"上次时长") {
    // Last-session fields show only while the connection is down and a last session exists.
    if (c.active || c.last.start == 0) return {};
    if (f == u"上次连接时间") return DateTimeOf(c.last.start, p.unit);
    if (f == u"上次连接流量") return SignedTraffic(Traffic(c.last), traffic);
    if (f == u"上次发送") return SignedTraffic(static_cast<std::int64_t>(c.last.sent), traffic);
    if (f == u"上次接收") return SignedTraffic(static_cast<std::int64_t>(c.last.received), traffic);
    return SignedDuration(OnlineTime(c.last), duration);
  }
  // An unknown field gives empty text.
  return {};
}

// A plan figure in `unit` as a whole count of the family's smallest unit.
std::int64_t ToWhole(double value, int unit, int smallest) {
  double v = value;
  ConvertUnit(unit, value, smallest, v);
  // A non-finite conversion reads as 0. The clamp keeps llround inside the int64 range, which ends
  // just above 9.22e18.
  if (!std::isfinite(v)) return 0;
  return std::llround(std::clamp(v, -9.0e18, 9.0e18));
}

// The forecast fields; a figure that means nothing yet reads as a dash.
std::u16string ForecastValue(const TariffPlan& plan, const PlanUsage& u, const Placeholder& p) {
  constexpr char16_t kUnknown[] = u"—";
  PlanForecast forecast;
  // If the forecast cannot be made, every forecast field reads as the dash.
  if (!ForecastPlan(plan, u, forecast)) return kUnknown;
  const std::u16string_view f = p.field;
  if (f == u"每日可用") {
    if (!forecast.dailyKnown) return kUnknown;
    // The daily allowance is in data when the plan includes free traffic, and otherwise in online
    // time.
    if (plan.FreeFlow > 0)
      return SignedTraffic(ToWhole(forecast.dailyData, plan.FreeFlowR, kUnitB), TrafficModeForUnit(p.unit));
    return SignedDuration(ToWhole(forecast.dailyTime, plan.FreeOnlineR, kUnitSecond), DurationModeForUnit(p.unit));
  }
  if (!forecast.paceKnown) return kUnknown;
  if (f == u"预计本月流量")
    return SignedTraffic(ToWhole(UsedData(forecast.atEnd), PlanDataUnit(plan), kUnitB), TrafficModeForUnit(p.unit));
  // Only "预计本月费用" reaches this line from PlanValue, as a money figure.
  return std::u16string(FormatMoney(forecast.atEnd.cost, UnitName(plan.FreeMoneyR)).View());
}

std::u16string PlanValue(const TariffPlan& plan, const PlanUsage& u, std::int64_t now, const Placeholder& p) {
  const std::u16string_view f = p.field;
  const char16_t traffic = TrafficModeForUnit(p.unit);
  const char16_t duration = DurationModeForUnit(p.unit);
  const int dataUnit = PlanDataUnit(plan);
  const int timeUnit = PlanTimeUnit(plan);
  if (f == u"名称") return std::u16string(PlanText(plan.name));
  if (f == u"当月流量") return SignedTraffic(ToWhole(UsedData(u), dataUnit, kUnitB), traffic);
  if (f == u"当月时长") return SignedDuration(ToWhole(UsedTime(u), timeUnit, kUnitSecond), duration);
  // A remainder can go below zero once usage passes the allowance, and SignedTraffic prints it
  // with a minus sign.
  if (f == u"剩余流量") {
    if (!plan.FreeFlow) return u"0B";
    return SignedTraffic(ToWhole(plan.FreeFlow - UsedData(u), plan.FreeFlowR, kUnitB), traffic);
  }
  if (f == u"剩余时长") {
    if (!plan.FreeOnline) return u"0秒";
    return SignedDuration(ToWhole(plan.FreeOnline - UsedTime(u), plan.FreeOnlineR, kUnitSecond), duration);
  }
  if (f == u"包月流量")
    return plan.FreeFlow ? std::u16string(FormatAmount(plan.FreeFlow, UnitName(plan.FreeFlowR)).View()) : u"";
  if (f == u"包月时长")
    return plan.FreeOnline ? std::u16string(FormatAmount(plan.FreeOnline, UnitName(plan.FreeOnlineR)).View())
                           : u"";
  if (f == u"包月费用") return std::u16string(FormatAmount(plan.FreeMoney, UnitName(plan.FreeMoneyR)).View());
  if (f == u"当月费用") return std::u16string(FormatMoney(u.cost, UnitName(plan.FreeMoneyR)).View());
  if (f == u"使用比例") {
    if (!plan.FreeFlow) return {};
    // Example: 300 used of an allowance of 1000 gives 300 * 100 / 1000 = 30.
    return std::u16string(FormatPercent((u.sent + u.received) * 100 / plan.FreeFlow).View());
  }
  if (f == u"预计本月流量" || f == u"预计本月费用" || f == u"每日可用") return ForecastValue(plan, u, p);
  if (f == u"下一结算日") {
    plat::SystemTime local;
    const std::int64_t next = NextSettlementDate(plan.CountDay, now);
    // NextSettlementDate returning -1, or a failed local conversion, leaves the field empty.
    if (next == -1 || !plat::TimeToLocal(next, local)) return {};
    return std::u16string(FormatDate(local, p.unit).View());
  }
  return {};
}

struct Resolved {
  // Pairs a placeholder's inner text with its formatted value.
  std::u16string_view inner;
  std::u16string value;
};

}  // namespace

std::u16string ExpandTemplate(std::u16string_view text, CTemplateSource& source, std::int64_t now) {
  KnownNames known(source);
  const std::u16string expanded = ExpandShorthands(text, source, known);
  const std::u16string_view all = expanded;

  // Distinct placeholders in order of first appearance.
  std::vector<Placeholder> placeholders;
  ForEachPlaceholder(all, [&](std::size_t b, std::size_t e) {
    const std::u16string_view inner = all.substr(b + 1, e - b - 2);
    // Distinct means identical inner text, so placeholders that differ only in case are resolved
    // separately.
    if (std::none_of(placeholders.begin(), placeholders.end(), [&](const Placeholder& p) { return p.inner == inner; }))
      placeholders.push_back(SplitKnown(inner, known));
  });

  // One look-up per kind and name.
  std::vector<Resolved> values;
  values.reserve(placeholders.size());
  std::vector<bool> done(placeholders.size(), false);
  for (std::size_t i = 0; i < placeholders.size(); ++i) {
    if (done[i]) continue;
    const Placeholder& head = placeholders[i];
    TemplateConnection connection;
    TariffPlan plan;
    PlanUsage usage;
    bool found = false;
    // Neither kind, or a failed read, leaves found false, and every placeholder of that kind and
    // name becomes empty text.
    if (head.kind == kConnectionKind) found = source.ReadConnection(head.name, now, connection);
    else if (head.kind == kPlanKind) found = source.ReadPlan(head.name, now, plan, usage);
    for (std::size_t j = i; j < placeholders.size(); ++j) {
      const Placeholder& p = placeholders[j];
      // Kind and name are compared exactly, so each exact pair is read once for all its fields.
      if (done[j] || p.kind != head.kind || p.name != head.name) continue;
      done[j] = true;
      std::u16string value;
      if (found && head.kind == kConnectionKind) value = ConnectionValue(connection, p);
      else if (found) value = PlanValue(plan, usage, now, p);
      values.push_back({p.inner, std::move(value)});
    }
  }

  // One pass over the text, so a value is never read as a placeholder.
  std::u16string out;
  out.reserve(all.size() + 64);
  std::size_t copied = 0;
  ForEachPlaceholder(all, [&](std::size_t b, std::size_t e) {
    out.append(all.substr(copied, b - copied));
    const std::u16string_view inner = all.substr(b + 1, e - b - 2);
    // Every placeholder found in this pass has an entry, because values was built from the same
    // scan of the same text.
    for (const auto& v : values)
      if (v.inner == inner) {
        out += v.value;
        break;
      }
    copied = e;
  });
  out.append(all.substr(copied));
  return out;
}
