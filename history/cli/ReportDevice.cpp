#include "history/cli/ReportDevice.h"
#include "history/HistoryFileName.h"

#include <algorithm>

#include "config/CXmlStore.h"
#include "history/CReportSource.h"
#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"

namespace {

std::int32_t ToInt(const std::u16string& text) {
  std::int64_t v = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  const bool negative = i < text.size() && text[i] == u'-';
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && v < 0x80000000LL; ++i) v = v * 10 + (text[i] - u'0');
  v = std::min<std::int64_t>(v, 0x7FFFFFFF);
  return static_cast<std::int32_t>(negative ? -v : v);
}

// The named child of the root "Bytrove", found afresh from the root.
bool FindInRoot(CXmlStore& xml, CXmlStore::Index rootParent, CXmlStore::Index root, std::u16string_view name) {
  xml.SetPositions(rootParent, root, 0);
  return xml.FindChild(name);
}

}  // namespace

bool ReportDevice::Open(std::string& error) {
  if (!plat::DirectoryExists(kProgramDir)) {
    error = "no Bytrove on the device root " + plat::DeviceRoot() + " (\"\\Program Files\\Bytrove\\\" is missing)";
    return false;
  }
  ReadSettings();
  ReadPlans();
  return true;
}

// The same elements and defaults as the settings store reads; the store
// itself is not used because a first run would have it write.
void ReportDevice::ReadSettings() {
  const std::u16string programDir = kProgramDir;
  settings_.workDir = programDir + u"WorkDir\\";
  CXmlStore xml;
  if (!xml.LoadFile(programDir + u"setup.xml") || !xml.IsWellFormed()) return;
  xml.SetPositions(0, 0, 0);
  if (!xml.FindSibling(u"Bytrove")) return;
  const CXmlStore::Index rootParent = xml.ParentPos();
  const CXmlStore::Index root = xml.CurrentPos();
  if (FindInRoot(xml, rootParent, root, u"WorkDir")) {
    settings_.workDir = xml.ChildText();
    if (!settings_.workDir.empty() && settings_.workDir.back() != u'\\') settings_.workDir += u'\\';
  }
  if (FindInRoot(xml, rootParent, root, u"Monitor")) {
    settings_.flowRounding = ToInt(xml.ChildAttribute(u"FlowIntelVisible")) != 0;
    settings_.flowUnit = ToInt(xml.ChildAttribute(u"FlowIntel"));
    settings_.timeRounding = ToInt(xml.ChildAttribute(u"OnlineIntelVisible")) != 0;
  }
  if (FindInRoot(xml, rootParent, root, u"CountDay")) settings_.countDay = ToInt(xml.ChildText());
  if (settings_.countDay < 1 || settings_.countDay > 31) settings_.countDay = 1;
  if (FindInRoot(xml, rootParent, root, u"AlermValve")) {
    settings_.flowAlarm = ToInt(xml.ChildAttribute(u"FlowAlerm")) != 0;
    settings_.flowAlarmValue = ToInt(xml.ChildAttribute(u"FlowAlermValve"));
    settings_.onlineAlarm = ToInt(xml.ChildAttribute(u"OnlineAlerm")) != 0;
    settings_.onlineAlarmValue = ToInt(xml.ChildAttribute(u"OnlineAlermValve"));
  }
}

// The plan store replaces a file it cannot read with an empty one, so it is
// opened only on a file that reads as plans. Plans are written whole through
// a rename, so the file seen here is one whole version of it.
void ReportDevice::ReadPlans() {
  const std::u16string path = std::u16string(kProgramDir) + u"profile.xml";
  if (!plat::FileExists(path)) return;
  CXmlStore xml;
  if (!xml.LoadFile(path) || !xml.IsWellFormed() || !xml.FindSibling(u"profiles")) {
    plansDamaged_ = true;
    return;
  }
  plans_.Open(kProgramDir);
}

std::vector<std::u16string> ReportDevice::Connections() const {
  std::vector<plat::FindEntry> entries;
  std::vector<std::u16string> names;
  std::u16string dir = settings_.workDir;
  if (!dir.empty() && dir.back() == u'\\') dir.pop_back();
  if (!plat::FindFiles(dir, u"*.hst", entries)) return names;
  for (const plat::FindEntry& e : entries) {
    std::u16string name;
    // File names escape what a connection name may hold but a file name may not.
    if (!e.isDirectory && ConnectionOfHistoryFile(e.name, name) && !name.empty()) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ReportDevice::FindConnection(const std::u16string& name, std::u16string& exact) const {
  for (const std::u16string& c : Connections())
    if (c == name) {
      exact = c;
      return true;
    }
  for (const std::u16string& c : Connections())
    if (plat::EqualsNoCase(c, name)) {
      exact = c;
      return true;
    }
  return false;
}

std::u16string ReportDevice::HistoryPath(const std::u16string& connection) const {
  return CReportSource::HistoryPath(settings_.workDir, connection);
}

int ReportDevice::SettlementDayOf(const std::u16string& connection) const {
  const int day = plans_.SettlementDayOf(connection);
  return day >= 1 && day <= 31 ? day : 1;
}
