#include "monitor/CConnStat.h"

#include "history/BillingPeriod.h"
#include "history/HistoryFileName.h"
#include "platform/base/Time.h"

namespace {

bool SameLocalDay(std::int64_t a, std::int64_t b) {
  plat::SystemTime x, y;
  if (!plat::TimeToLocal(a, x) || !plat::TimeToLocal(b, y)) return false;
  return x.year == y.year && x.month == y.month && x.day == y.day;
}

// A session left open by an earlier run counts as online for the time the
// program was away too, when the clock allows it (not set back, nor ahead
// by more than the tick count can hold).
std::uint64_t OnlineSinceStart(const HistoryRecord& whole, std::int64_t now) {
  constexpr std::int64_t kMaxTickSpan = 40 * 86400;
  const std::int64_t elapsed = now - whole.start;
  if (elapsed < 0 || static_cast<std::uint64_t>(elapsed) < whole.online || elapsed > kMaxTickSpan)
    return whole.online;
  return static_cast<std::uint64_t>(elapsed);
}

}  // namespace

CConnStat::CConnStat(const char16_t* connectionName, const std::u16string& historyDir)
    : name(connectionName ? connectionName : u"") {
  history.SetPath((historyDir + HistoryFileName(name)).c_str());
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
      lastSessionRead(other.lastSessionRead),
      today(other.today),
      month(other.month),
      monthStartDay(other.monthStartDay),
      committedPart(other.committedPart),
      partStart(other.partStart),
      rawReceived(other.rawReceived),
      rawSent(other.rawSent),
      notices(other.notices),
      resumed_(other.resumed_),
      resumedWhole_(other.resumedWhole_),
      resumedCommitted_(other.resumedCommitted_),
      resumedSlot_(other.resumedSlot_),
      resumeFlowUnit_(other.resumeFlowUnit_),
      resumeTimeUnit_(other.resumeTimeUnit_),
      sampledIndex_(other.sampledIndex_),
      keepStart_(other.keepStart_),
      slotOnDisk_(other.slotOnDisk_),
      unsaved_(other.unsaved_),
      failing_(other.failing_) {
  history.SetPath(other.history.Path().c_str());
  history.Create(true);
}

void CConnStat::Round(HistoryRecord& r, std::uint32_t flowUnit, std::uint32_t timeUnit) {
  if (flowUnit) r.received = r.received - ((r.received + r.sent) % flowUnit) + flowUnit;
  if (timeUnit) r.online = r.online - (r.online % timeUnit) + timeUnit;
}

void CConnStat::Notify(HistoryNotice notice) {
  if (notices && *notices) (*notices)(notice, history.Path());
}

// One message when writing starts failing, one when it works again.
void CConnStat::WriteResult(bool ok) {
  if (ok == !failing_) return;
  failing_ = !ok;
  Notify(ok ? HistoryNotice::kWriteRecovered : HistoryNotice::kWriteFailed);
}

HistoryRecord CConnStat::SlotRecord() const {
  HistoryRecord r;
  r.start = partStart;
  r.received = current.received - committedPart.received;
  r.sent = current.sent - committedPart.sent;
  r.online = current.online - committedPart.online;
  r.reserved = partStart != current.start || committedPart.online || committedPart.received || committedPart.sent
                   ? kHistoryContinued
                   : 0;
  return r;
}

HistoryRecord CConnStat::OpenPart() const {
  if (!active) return HistoryRecord();
  HistoryRecord r = SlotRecord();
  r.reserved = 0;
  return r;
}

// The first write of a session (or of a continuation) reaches the disk, so
// that a power loss keeps the session as a crash would.
void CConnStat::WriteSlot() {
  if (!unsaved_.empty()) return;  // the slot is busy with older records
  const bool ok = history.WriteCurrent(SlotRecord(), !slotOnDisk_) != 0;
  if (ok) slotOnDisk_ = true;
  WriteResult(ok);
}

bool CConnStat::FlushUnsaved(bool refresh) {
  bool flushed = false;
  while (!unsaved_.empty()) {
    const HistoryRecord& r = unsaved_.front();
    // A start the clock cannot have meant is no session to count; it is kept
    // aside, whole, rather than dropped.
    const bool setAside = !CHistoryFile::IsPossibleStart(r.start, plat::Now());
    const bool ok = setAside ? history.SetAside(r) && history.ClearCurrent()
                             : history.WriteCurrent(r) && history.CommitCurrent();
    WriteResult(ok);
    if (!ok) return false;
    if (setAside) Notify(HistoryNotice::kSetAside);
    unsaved_.erase(unsaved_.begin());
    slotOnDisk_ = false;  // the open session's slot was overwritten
    flushed = true;
  }
  if (flushed && refresh) Refresh(kCacheAll);
  return true;
}

void CConnStat::CommitRecord(const HistoryRecord& record) {
  unsaved_.push_back(record);
  FlushUnsaved(false);
}

void CConnStat::RetryWrites() {
  if (!failing_) return;
  if (FlushUnsaved(true) && active) WriteSlot();
}

void CConnStat::StartSession(std::int64_t start, std::uint32_t ip) {
  // A slot that no earlier run is known to have left is committed as it is.
  HistoryRecord left;
  if (!resumed_ && unsaved_.empty() && history.ReadCurrent(left) && left.start != 0) {
    left.flowAdjust = left.timeAdjust = 0;
    CommitRecord(left);
  }
  startTick = plat::GetTickCount();
  current = HistoryRecord();
  current.start = start;
  committedPart = HistoryRecord();
  partStart = start;
  rawReceived = rawSent = 0;
  sampledIndex_ = 0;
  slotOnDisk_ = false;
  keepStart_ = false;
  active = 1;
  ipAddress = ip;
  ifIndex = 0;
  Refresh(kCacheAll);
}

void CConnStat::UpdateSession(std::uint32_t received, std::uint32_t sent) {
  FlushUnsaved(true);
  bool wentOn = false;  // the first sample after the program was away: no speed to tell
  if (resumed_) {
    resumed_ = false;
    const auto wasReceived = static_cast<std::uint32_t>(resumedWhole_.received);
    const auto wasSent = static_cast<std::uint32_t>(resumedWhole_.sent);
    if (received >= wasReceived && sent >= wasSent) {
      // The link stayed up while the program was away: the same session
      // goes on, and only what the interface moved since counts.
      current = resumedWhole_;
      committedPart = resumedCommitted_;
      partStart = resumedSlot_.start;
      rawReceived = wasReceived;
      rawSent = wasSent;
      sampledIndex_ = ifIndex;
      current.online = OnlineSinceStart(resumedWhole_, plat::Now());
      startTick = plat::GetTickCount() - static_cast<std::uint32_t>(current.online * 1000);
      slotOnDisk_ = false;
      keepStart_ = true;
      wentOn = true;
    } else {
      // Counters below the slot's: the link went down and up meanwhile, so
      // the slot's session ended then and this one counts from zero.
      CommitResumed();
    }
    Refresh(kCacheAll);
  }
  // A session without an address may move to another interface: that one's
  // counters start a new base, so nothing counted is lost or counted twice.
  if (sampledIndex_ != 0 && ifIndex != sampledIndex_) {
    rawReceived = received;
    rawSent = sent;
  }
  sampledIndex_ = ifIndex;
  const std::uint32_t dReceived = received - rawReceived;  // modulo 2^32: a wrap reads as a wrap
  const std::uint32_t dSent = sent - rawSent;
  lastDelta = wentOn ? 0 : dReceived + dSent;
  rawReceived = received;
  rawSent = sent;
  const std::uint64_t online = (plat::GetTickCount() - startTick) / 1000;
  if (current.received + dReceived - committedPart.received > kHistoryCountMax ||
      current.sent + dSent - committedPart.sent > kHistoryCountMax) {
    // The slot's record is full: it is committed as it stood at the last
    // sample, and the session goes on in a continuation from this second.
    CommitRecord(SlotRecord());
    committedPart.received = current.received;
    committedPart.sent = current.sent;
    committedPart.online = current.online;
    partStart = plat::Now();
    if (partStart == current.start) ++partStart;  // a continuation never looks like the session's start
    slotOnDisk_ = false;
    Refresh(kCacheAll);
  }
  current.received += dReceived;
  current.sent += dSent;
  current.online = online < current.online ? current.online : online;
  WriteSlot();
}

void CConnStat::KeepSession() {
  FlushUnsaved(true);
  lastDelta = 0;
  if (resumed_) return;  // nothing sampled yet: the resumed slot stays as it is
  const std::uint64_t online = (plat::GetTickCount() - startTick) / 1000;
  if (online > current.online) current.online = online;
  WriteSlot();
}

void CConnStat::EndSession(std::uint32_t flowUnit, std::uint32_t timeUnit) {
  FlushUnsaved(false);
  if (resumed_) CommitResumed();  // never sampled: the earlier run's session ended on its own
  HistoryRecord part = SlotRecord();
  // The record's start is taken back from its online time, except for a
  // session an earlier run began, whose stored start is the better figure.
  if (!keepStart_) part.start = plat::Now() - static_cast<std::int64_t>(part.online);
  if (!IsContinuationRecord(part)) current.start = part.start;
  CommitLastPart(part, current, flowUnit, timeUnit);
  current = HistoryRecord();
  committedPart = HistoryRecord();
  partStart = 0;
  rawReceived = rawSent = 0;
  keepStart_ = false;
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
  if (history.ReadLast(last) && last == plain) {
    history.CommitCurrent();
    Refresh(kCacheAll);
    return;
  }
  resumed_ = true;
  resumedSlot_ = left;
  resumedCommitted_ = HistoryRecord();
  if (IsContinuationRecord(left)) history.ReadLastSession(resumedCommitted_);
  resumedWhole_ = resumedCommitted_;
  AddToTotals(resumedWhole_, left);
  resumedWhole_.start = IsContinuationRecord(left) && resumedCommitted_.start ? resumedCommitted_.start : left.start;
  resumedWhole_.reserved = 0;
  resumedCommitted_.start = 0;
  resumeFlowUnit_ = flowUnit;
  resumeTimeUnit_ = timeUnit;
}

void CConnStat::SettleResumed() {
  if (!resumed_) return;
  CommitResumed();
  Refresh(kCacheAll);
}

void CConnStat::CommitResumed() {
  resumed_ = false;
  CommitLastPart(resumedSlot_, resumedWhole_, resumeFlowUnit_, resumeTimeUnit_);
}

void CConnStat::CommitLastPart(HistoryRecord part, const HistoryRecord& session, std::uint32_t flowUnit,
                               std::uint32_t timeUnit) {
  // The whole session is rounded once; its last record takes the rounding.
  HistoryRecord whole = session;
  Round(whole, flowUnit, timeUnit);
  part.online += whole.online - session.online;
  part.received += whole.received - session.received;
  HistoryRecord extra;
  if (part.received > kHistoryCountMax) {
    // Rounding took the last record past what it can hold: the excess goes
    // on in one more continuation.
    extra.start = part.start + 1;
    extra.received = part.received - kHistoryCountMax;
    extra.reserved = kHistoryContinued;
    part.received = kHistoryCountMax;
  }
  CommitRecord(part);
  if (extra.start) CommitRecord(extra);
}

// A recomputed cache keeps the start of the day or period it covers even
// when that holds no session, so that an empty day is not read again on
// every request.
void CConnStat::Refresh(int caches) {
  if (caches & kCacheLast) {
    history.ReadLastSession(lastSession);
    lastSessionRead = true;
  }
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
  // Sessions the file has not taken yet still count where they belong.
  for (const HistoryRecord& r : unsaved_) {
    if (caches & kCacheLast) {
      if (IsContinuationRecord(r) && lastSession.start) {
        AddToTotals(lastSession, r);
      } else {
        lastSession = r;
        lastSession.reserved = 0;
      }
    }
    if ((caches & kCacheToday) && today.start && SameLocalDay(r.start, today.start)) AddToTotals(today, r);
    std::int64_t start = 0, end = 0;
    if ((caches & kCacheMonth) && month.start && BillingPeriodOf(month.start, monthStartDay, start, end) &&
        r.start >= start && r.start < end)
      AddToTotals(month, r);
  }
}

const HistoryRecord& CConnStat::LastSession() {
  if (!lastSessionRead) Refresh(kCacheLast);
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
