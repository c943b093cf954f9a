#include "history/CReportSource.h"

#include <algorithm>

#include "history/CHistoryFile.h"
#include "history/HistoryFileName.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Text.h"
#include "tariff/PlanStore.h"

namespace {

// Holds the model's lock for a scope.
class ModelLock {
 public:
  explicit ModelLock(CDataCenter& m) : m_(m) { m_.Lock(); }
  ~ModelLock() { m_.Unlock(); }
  ModelLock(const ModelLock&) = delete;
  ModelLock& operator=(const ModelLock&) = delete;

 private:
  CDataCenter& m_;
};

// A stable sort by start alone. One file read in start order, the usual
// case, is left as it is rather than merged again.
void SortByStart(std::vector<CReportSource::Entry>& entries) {
  auto byStart = [](const CReportSource::Entry& a, const CReportSource::Entry& b) {
    return a.record.start < b.record.start;
  };
  if (!std::is_sorted(entries.begin(), entries.end(), byStart))
    std::stable_sort(entries.begin(), entries.end(), byStart);
}

}  // namespace

std::u16string CReportSource::HistoryPath(const std::u16string& workDir, const std::u16string& connection) {
  std::u16string path = workDir;
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  return path + HistoryFileName(connection);
}

// A session continued past 4 GiB comes as one entry with its whole counts.
void CReportSource::ReadFile(const std::u16string& path, int slot, std::int64_t start, std::int64_t end,
                             std::vector<Entry>& out) {
  CHistoryFile file;
  file.SetPath(path.c_str());
  std::vector<HistoryRecord> sessions;
  file.ReadSessions(start, end, sessions);
  for (const HistoryRecord& r : sessions) out.push_back(Entry{r, slot});
}

std::vector<CReportSource::Entry> CReportSource::Read(int kind, const std::u16string& name, std::int64_t start,
                                                      std::int64_t end, std::vector<std::u16string>& slotNames) {
  std::vector<Entry> entries;
  slotNames.clear();
  if (!model_ || name.empty() || end < start) return entries;
  ModelLock hold(*model_);
  // The files the connection records themselves write, which the pages
  // read too: a work folder changed since points elsewhere only for
  // records made after the change.
  auto pathOf = [this](const std::u16string& connection) { return model_->GetHistoryPath(connection.c_str()); };
  if (kind == 1) {
    slotNames.push_back(name);
    const std::u16string path = pathOf(name);
    if (!path.empty()) ReadFile(path, 0, start, end, entries);
    // Commit order is start order unless the clock moved.
    SortByStart(entries);
    return entries;
  }
  if (kind != 2 || !model_->Plans()) return entries;
  const TariffPlan plan = model_->Plans()->GetByName(name);
  if (PlanText(plan.name).empty()) return entries;
  for (int slot = 0; slot < kPlanConnectionSlots; ++slot) {
    const std::u16string connection(PlanText(plan.Connection[slot]));
    slotNames.push_back(connection);
    if (connection.empty()) continue;
    // A connection named twice in one plan counts once.
    bool seen = false;
    for (int earlier = 0; earlier < slot; ++earlier) seen = seen || plat::EqualsNoCase(slotNames[earlier], connection);
    const std::u16string path = seen ? std::u16string() : pathOf(connection);
    if (!path.empty()) ReadFile(path, slot, start, end, entries);
  }
  // Each file is in start order and the files were read in slot order, so a
  // stable sort by start alone leaves the earlier slot first on equal starts.
  SortByStart(entries);
  return entries;
}

int CReportSource::SettlementDay(int kind, const std::u16string& name) {
  if (!model_) return 1;
  ModelLock hold(*model_);
  PlanStore* plans = model_->Plans();
  if (!plans) return 1;
  int day = 1;
  if (kind == 2)
    day = plans->GetByName(name).CountDay;
  else if (kind == 1)
    day = plans->SettlementDayOf(name);
  return day >= 1 && day <= 31 ? day : 1;
}
