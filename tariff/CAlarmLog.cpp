#include "tariff/CAlarmLog.h"

#include <algorithm>

#include "config/CXmlStore.h"
#include "config/DamagedFiles.h"
#include "platform/base/Text.h"

namespace {

constexpr char16_t kRoot[] = u"Alarms";
constexpr char16_t kEntry[] = u"Warned";
constexpr std::int64_t kKeepSeconds = 62LL * 24 * 60 * 60;

std::u16string Number(std::int64_t v) { return plat::Utf8ToWide(std::to_string(v)); }

std::int64_t ParseNumber(const std::u16string& text) {
  std::int64_t v = 0;
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && text[i] == u'-') negative = true, ++i;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && v < 100000000000000000; ++i) v = v * 10 + (text[i] - u'0');
  return negative ? -v : v;
}

}  // namespace

// Read at once, so that a damaged file is kept aside and named while the
// program starts, not at the first warning minutes later.
CAlarmLog::CAlarmLog(std::u16string programDir) : path_(std::move(programDir) + u"alarms.xml") {
  Load();
  loaded_ = true;
}

bool CAlarmLog::Known(const Entry& e) const { return std::find(entries_.begin(), entries_.end(), e) != entries_.end(); }

void CAlarmLog::Load() {
  CXmlStore xml;
  // A damaged file is kept aside before the next warning replaces it; one
  // that could not be moved is never written over.
  const XmlFileState state = LoadXmlFile(xml, path_, kRoot);
  stuck_ = state == XmlFileState::Stuck;
  xml.SetPositions(0, 0, 0);
  if (state != XmlFileState::Read || !xml.FindSibling(kRoot)) return;
  xml.SetPositions(0, xml.CurrentPos(), 0);
  while (xml.FindChild(kEntry)) {
    Entry e{static_cast<AlarmKind>(ParseNumber(xml.ChildAttribute(u"Kind"))), xml.ChildAttribute(u"Subject"),
            ParseNumber(xml.ChildAttribute(u"Since"))};
    if (!Known(e)) entries_.push_back(std::move(e));
  }
}

bool CAlarmLog::Save(std::int64_t now) const {
  if (stuck_) return false;
  CXmlStore xml;
  if (!xml.AppendElement(kRoot)) return false;
  const CXmlStore::Index root = xml.CurrentPos();
  for (const Entry& e : entries_) {
    if (e.since < now - kKeepSeconds) continue;
    xml.SetPositions(0, root, 0);
    if (!xml.AppendElement(kEntry, {}, CXmlStore::kAsChild) ||
        !xml.SetAttribute(u"Kind", static_cast<int>(e.kind), CXmlStore::kChild) ||
        !xml.SetAttribute(u"Subject", e.subject, CXmlStore::kChild) ||
        !xml.SetAttribute(u"Since", Number(e.since), CXmlStore::kChild))
      return false;
  }
  return xml.SaveFile(path_);
}

std::vector<AlarmWarning> CAlarmLog::TakeFresh(const std::vector<AlarmWarning>& due, std::int64_t now) {
  auto entryOf = [](const AlarmWarning& w) { return Entry{w.kind, w.subject, w.since}; };
  if (!loaded_) Load(), loaded_ = true;
  bool anyNew = std::any_of(due.begin(), due.end(), [&](const AlarmWarning& w) { return !Known(entryOf(w)); });
  if (!anyNew) return {};
  // Another process may have warned meanwhile: what it wrote counts too.
  Load();
  std::vector<AlarmWarning> fresh;
  for (const AlarmWarning& w : due) {
    if (Known(entryOf(w))) continue;
    entries_.push_back(entryOf(w));
    fresh.push_back(w);
  }
  if (!fresh.empty()) Save(now);
  return fresh;
}
