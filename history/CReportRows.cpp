/*
 * Turns history records into the report's list rows and derives the range and labels around them.
 * The free functions derive a period's range from local calendar dates, build the title, each
 * row's six column texts and the total line. CReportRows takes records one by one in ascending
 * start order. It either emits one row per session at once, or keeps one pending bucket (a local
 * day or calendar month) whose sums become a row when a record falls outside it or Flush is
 * called. The totals cover every record fed, whatever the mode.
 */
#include "history/CReportRows.h"

#include "config/ValueFormat.h"
#include "history/BillingPeriod.h"
#include "platform/base/Format.h"
#include "platform/base/Time.h"

namespace {

std::u16string Traffic(std::uint64_t bytes) { return std::u16string(FormatTraffic(bytes, 0).View()); }

// A calendar field as "%02d" or "%04d" would print it, written straight
// into the text: a year of sessions has over a hundred thousand of them.
void AppendZeroPadded(std::u16string& out, int value, int width) {
  // Negative values go through the formatter, which writes the sign; the loop below handles digits
  // only.
  if (value < 0) {
    out += plat::Format(width == 4 ? u"%04d" : u"%02d", value);
    return;
  }
  // Twelve places hold every digit of a non-negative int.
  char16_t digits[12];
  int n = 0;
  // Digits come out last first and are copied back reversed: 7 at width 2 gives "07", a four-digit
  // year at width 4 gets no padding.
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int pad = n; pad < width; ++pad) out += u'0';
  while (n > 0) out += digits[--n];
}

// The local midnight of a calendar day given by its fields, which may run
// past the month's end (normalised as mktime does).
std::int64_t MidnightOf(int year, int month, int day) {
  plat::SystemTime st;
  st.year = year;
  st.month = month;
  st.day = day;
  return plat::LocalToTime(st);
}

}  // namespace

// On a month's last day this asks for the day after it, which the normalisation turns into the 1st
// of the next month.
std::int64_t NextLocalDay(std::int64_t t) {
  plat::SystemTime st;
  // -1 is the failure value that ReportRange checks for.
  if (!plat::TimeToLocal(t, st)) return -1;
  // Days are cut on the calendar, not every 86400 seconds, so the days on
  // which the clocks change have their 23 or 25 hours.
  return MidnightOf(st.year, st.month, st.day + 1);
}

std::int64_t LocalMonthStart(std::int64_t t) {
  plat::SystemTime st;
  if (!plat::TimeToLocal(t, st)) return -1;
  return MidnightOf(st.year, st.month, 1);
}

std::int64_t NextLocalMonth(std::int64_t t) {
  plat::SystemTime st;
  if (!plat::TimeToLocal(t, st)) return -1;
  int year = st.year, month = st.month;
  // AddMonths carries into the year: month 12 plus one becomes month 1 of the next year.
  plat::AddMonths(year, month, 1);
  return MidnightOf(year, month, 1);
}

bool ReportRange(int period, std::int64_t now, int settlementDay, std::int64_t& start, std::int64_t& end) {
  if (period == kReportToday) {
    start = plat::LocalMidnight(now);
    end = NextLocalDay(now);
    // If either end fails the whole range fails, though start and end may already have been
    // overwritten.
    return start != -1 && end != -1;
  }
  if (period == kReportThisMonth) {
    if (settlementDay < 1 || settlementDay > 31) settlementDay = 1;
    // The billing period's bounds and success come from BillingPeriodOf as they are.
    return BillingPeriodOf(now, settlementDay, start, end);
  }
  return false;
}

std::u16string ReportTitle(int mode, std::u16string_view subjectName, int period) {
  std::u16string title;
  // Any mode other than 1 or 2 is titled as per-session, as MakeReportRow and Feed treat such
  // modes.
  switch (mode) {
    case kReportPerDay: title = u"日统计: "; break;
    case kReportPerMonth: title = u"月统计: "; break;
    default: title = u"明细: "; break;
  }
  title += subjectName;
  switch (period) {
    case kReportToday: title += u" (当日)"; break;
    case kReportThisMonth: title += u" (当月)"; break;
    default: title += u" (自定义)"; break;
  }
  return title;
}

ReportRow MakeReportRow(int mode, std::int64_t start, std::uint64_t received, std::uint64_t sent,
                        std::uint64_t online, std::u16string_view connection) {
  ReportRow row;
  plat::SystemTime t;
  // If the start cannot be converted, the time cell stays empty while the other five are still
  // filled.
  if (plat::TimeToLocal(start, t)) {
    // "%02d/%02d/%04d" (month, day, year), the day left out per month, the
    // time of day " %02d:%02d:%02d" added per session.
    const bool perSession = mode != kReportPerDay && mode != kReportPerMonth;
    std::u16string& when = row.cells[0];
    // 19 is the exact length of "MM/DD/YYYY hh:mm:ss", so the per-session cell grows without
    // reallocating.
    if (perSession) when.reserve(19);
    AppendZeroPadded(when, t.month, 2);
    // Per month the day is dropped, giving the seven characters "MM/YYYY".
    if (mode != kReportPerMonth) {
      when += u'/';
      AppendZeroPadded(when, t.day, 2);
    }
    when += u'/';
    AppendZeroPadded(when, t.year, 4);
    if (perSession) {
      when += u' ';
      AppendZeroPadded(when, t.hour, 2);
      when += u':';
      AppendZeroPadded(when, t.minute, 2);
      when += u':';
      AppendZeroPadded(when, t.second, 2);
    }
  }
  row.cells[1] = std::u16string(FormatDuration(online, u'h').View());
  // Flow is both directions together: 300 received and 200 sent show the traffic of 500 bytes.
  row.cells[2] = Traffic(received + sent);
  row.cells[3] = Traffic(sent);
  row.cells[4] = Traffic(received);
  row.cells[5] = std::u16string(connection);
  return row;
}

std::u16string ReportTotalLine(std::uint64_t flow, std::uint64_t online) {
  return u"总计：  流量：" + Traffic(flow) + u" 时长：" + std::u16string(FormatDuration(online, u'H').View());
}

void CReportRows::Feed(const HistoryRecord& record, std::u16string_view connection) {
  // The sum is formed in 64 bits, so received plus sent cannot wrap when added.
  totalFlow_ += std::uint64_t{record.received} + record.sent;
  totalTime_ += record.online;
  // Any mode other than per-day and per-month makes one row per session at once, with no bucket.
  if (mode_ != kReportPerDay && mode_ != kReportPerMonth) {
    rows_.push_back(MakeReportRow(kReportPerSession, record.start, record.received, record.sent, record.online,
                                  connection));
    return;
  }
  // The bucket is [bucketStart_, bucketEnd_). Since records come in start order, the first record
  // outside closes it. Per day, sessions at 09:00 and 23:00 share a row, and one at 00:10 the next
  // day starts a new one.
  if (pending_ && record.start >= bucketStart_ && record.start < bucketEnd_) {
    received_ += record.received;
    sent_ += record.sent;
    online_ += record.online;
    // The row shows the connection of the last record summed into it.
    connection_ = connection;
    return;
  }
  // The old bucket becomes a row before its fields are overwritten; on the first record nothing is
  // pending and this does nothing.
  EmitPending();
  if (mode_ == kReportPerDay) {
    // The bounds come from the record's own local day or month, not from the report range, so the
    // row's time cell names that day or month.
    bucketStart_ = plat::LocalMidnight(record.start);
    bucketEnd_ = NextLocalDay(record.start);
  } else {
    bucketStart_ = LocalMonthStart(record.start);
    bucketEnd_ = NextLocalMonth(record.start);
  }
  pending_ = true;
  received_ = record.received;
  sent_ = record.sent;
  online_ = record.online;
  connection_ = connection;
}

// Without Flush the last bucket never becomes a row; a second call does nothing because pending_
// is cleared.
void CReportRows::Flush() { EmitPending(); }

void CReportRows::EmitPending() {
  if (!pending_) return;
  // bucketStart_ is the row's time, so a per-day row shows that day's date with no time of day.
  rows_.push_back(MakeReportRow(mode_, bucketStart_, received_, sent_, online_, connection_));
  pending_ = false;
}
