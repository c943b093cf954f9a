#include "monitor/CConnStat.h"

#include "history/BillingPeriod.h"
#include "platform/base/Time.h"

namespace {

bool SameLocalDay(std::int64_t a, std::int64_t b) {
  plat::SystemTime x, y;
  if (!plat::TimeToLocal(a, x) || !plat::TimeToLocal(b, y)) return false;
  return x.year == y.year && x.month == y.month && x.day == y.day;
}

}  // namespace

CConnStat::CConnStat(const char16_t* connectionName, const std::u16string& historyDir)
    : name(connectionName ? connectionName : u"") {
  history.SetPath((historyDir + name + u".hst").c_str());
  history.Create(true);
  Refresh(kCacheAll);
}

CConnStat::CConnStat(const CConnStat& other)
    : name(other.name),
      ipAddress(other.ipAddress),
      active(other.active),
      startTick(other.startTick),
      current(other.current),
      lastDelta(other.lastDelta),
      ifIndex(other.ifIndex),
      lastSession(other.lastSession),
      today(other.today),
      month(other.month),
      monthStartDay(other.monthStartDay) {
  history.SetPath(other.history.Path().c_str());
  history.Create(true);
}

void CConnStat::Round(HistoryRecord& r, std::uint32_t flowUnit, std::uint32_t timeUnit) {
  if (flowUnit) r.received = r.received - ((r.received + r.sent) % flowUnit) + flowUnit;
  if (timeUnit) r.online = r.online - (r.online % timeUnit) + timeUnit;
}

void CConnStat::StartSession(std::int64_t start, std::uint32_t ip) {
  history.CommitCurrent();  // a session an earlier run left open
  startTick = plat::GetTickCount();
  current = HistoryRecord();
  current.start = start;
  active = 1;
  ipAddress = ip;
  ifIndex = 0;
  Refresh(kCacheAll);
}

void CConnStat::UpdateSession(std::uint32_t received, std::uint32_t sent) {
  lastDelta = (received + sent) - (current.received + current.sent);
  current.received = received;
  current.sent = sent;
  current.online = (plat::GetTickCount() - startTick) / 1000;
  history.WriteCurrent(current);  // so that the session survives a crash
}

void CConnStat::EndSession(std::uint32_t flowUnit, std::uint32_t timeUnit) {
  current.start = plat::Now() - current.online;
  Round(current, flowUnit, timeUnit);
  history.WriteCurrent(current);
  history.CommitCurrent();
  current = HistoryRecord();
  active = 0;
  ipAddress = 0;
  ifIndex = 0;
  Refresh(kCacheAll);
}

void CConnStat::Resume(std::uint32_t flowUnit, std::uint32_t timeUnit) {
  HistoryRecord left;
  if (!history.ReadCurrent(left) || left.start == 0) return;
  // A run killed between appending a closed session and clearing the slot
  // left it in both places; it was rounded then and is only cleared now.
  HistoryRecord last;
  HistoryRecord plain = left;
  plain.flowAdjust = plain.timeAdjust = 0;
  if (!(history.ReadLast(last) && last == plain)) {
    Round(left, flowUnit, timeUnit);
    history.WriteCurrent(left);
  }
  history.CommitCurrent();
  Refresh(kCacheAll);
}

// A recomputed cache keeps the start of the day or period it covers even
// when that holds no session, so that an empty day is not read again on
// every request.
void CConnStat::Refresh(int caches) {
  if (caches & kCacheLast) history.ReadLast(lastSession);
  if (caches & kCacheToday) {
    const std::int64_t moment = today.start;
    today = HistoryRecord();
    if (moment != 0) {
      today.start = moment;
      if (history.GetDayTotal(today))
        today.start = plat::LocalMidnight(moment);
      else
        today = HistoryRecord();
    }
  }
  if (caches & kCacheMonth) {
    const std::int64_t moment = month.start;
    month = HistoryRecord();
    std::int64_t start = 0, end = 0;
    if (moment != 0 && BillingPeriodOf(moment, monthStartDay, start, end)) {
      month.start = moment;
      if (history.GetPeriodTotal(month, monthStartDay))
        month.start = start;
      else
        month = HistoryRecord();
    }
  }
}

const HistoryRecord& CConnStat::LastSession() {
  if (lastSession.start == 0) Refresh(kCacheLast);
  return lastSession;
}

const HistoryRecord& CConnStat::DayTotals(std::int64_t moment) {
  if (today.start != 0 && SameLocalDay(moment, today.start)) return today;
  today.start = moment;
  Refresh(kCacheToday);
  return today;
}

const HistoryRecord& CConnStat::MonthTotals(std::int64_t moment, int settlementDay) {
  std::int64_t start = 0, end = 0;
  if (settlementDay == monthStartDay && month.start != 0 &&
      BillingPeriodOf(month.start, monthStartDay, start, end) && moment >= start && moment < end)
    return month;
  monthStartDay = settlementDay;
  month.start = moment;
  Refresh(kCacheMonth);
  return month;
}
