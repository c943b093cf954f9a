/*
 * Reads the user's settings at construction from setup.xml, Today.xml and the start-up shortcut's
 * existence, and falls back to member defaults for any element that is absent. The local Doc wraps
 * a CXmlStore and remembers the cursor position of the root element. Each setter first updates its
 * member, then loads the file afresh through Doc::LoadOrFresh, finds or appends its element, edits
 * it and saves the whole file. Integers are read with ParseInt, so a malformed value becomes a
 * number rather than an error. A damaged file that could not be set aside blocks the write, while
 * the member keeps the new value.
 */
#include "config/CSettings.h"

#include <algorithm>
#include <climits>

#include "config/CXmlStore.h"
#include "config/DamagedFiles.h"
#include "platform/base/Format.h"
#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shortcut.h"

namespace {

// The root element's name in both setup.xml and Today.xml.
constexpr char16_t kRoot[] = u"Bytrove";
// Size in char16_t of the buffer into which DefaultTodayItem formats each template; it is passed
// to FormatInto as the limit.
constexpr std::size_t kTemplateCapacity = 256;

// Decimal text to integer as the phone's runtime reads it: leading blanks, a
// sign, digits up to the first other character; no number reads as 0.
std::int32_t ParseInt(const std::u16string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min<std::int64_t>(value * 10 + (text[i] - u'0'), std::int64_t{INT_MAX} + 1);
  if (negative) value = -value;
  // Traced examples: " -12ab" gives 12, then -12; "abc" and "" give 0.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Creates the folder with every missing folder above it, so that a work
// directory typed into a new place can hold the history files.
void CreateFolderPath(const std::u16string& path) {
  // An empty path or a folder that already exists needs no work.
  if (path.empty() || plat::DirectoryExists(path)) return;
  // The search starts at index 1, so a leading backslash does not yield an empty prefix. For
  // "\a\b\c" it creates "\a" and "\a\b" if they are missing, and the line below creates "\a\b\c".
  for (std::size_t at = path.find(u'\\', 1); at != std::u16string::npos; at = path.find(u'\\', at + 1))
    if (!plat::DirectoryExists(path.substr(0, at))) plat::CreateDirectory(path.substr(0, at));
  plat::CreateDirectory(path);
}

// A document positioned on its root element "Bytrove".
struct Doc {
  CXmlStore xml;
  // Set by FindRoot and reused by every later search, so each lookup can restart from the root
  // without searching the top level again.
  CXmlStore::Index rootParent = 0;
  CXmlStore::Index root = 0;

  bool FindRoot() {
    // Resets the cursor to the document level, so that FindSibling looks among the top-level
    // elements from the first one.
    xml.SetPositions(0, 0, 0);
    if (!xml.FindSibling(kRoot)) return false;
    rootParent = xml.ParentPos();
    root = xml.CurrentPos();
    return true;
  }
  // Loads the file; a missing file becomes a fresh document holding only
  // the root, and so does a damaged one once its copy is kept aside. False
  // when a damaged file could not be moved: it is never written over.
  bool LoadOrFresh(const std::u16string& path) {
    const XmlFileState state = LoadXmlFile(xml, path, kRoot);
    if (state == XmlFileState::Stuck) return false;
    // Both a missing file and a damaged one that was moved aside start from an empty root, so the
    // next save writes a new file.
    if (state != XmlFileState::Read) xml.ParseText(u"<Bytrove/>");
    return FindRoot();
  }
  // Makes the named child of the root the current child: from the start of
  // the root every time, so children may stand in any order.
  bool FindInRoot(std::u16string_view name) {
    // A child position of 0 makes FindChild start at the root's first child.
    xml.SetPositions(rootParent, root, 0);
    return xml.FindChild(name);
  }
  bool FindOrAppendInRoot(std::u16string_view name) {
    if (FindInRoot(name)) return true;
    // Puts the cursor back on the root before appending, so the new element is added under the
    // root.
    xml.SetPositions(rootParent, root, 0);
    return xml.AppendElement(name, {}, CXmlStore::kAsChild);
  }
  // A missing attribute reads as an empty string, which ParseInt turns into 0.
  std::int32_t ChildInt(std::u16string_view attribute) const { return ParseInt(xml.ChildAttribute(attribute)); }
  // Removes every child of the current child `parent` named `name`.
  void RemoveChildren(CXmlStore::Index grand, CXmlStore::Index parent, std::u16string_view name) {
    for (;;) {
      // Each pass restarts from the first child of parent, so no position freed by the previous
      // removal is followed.
      xml.SetPositions(grand, parent, 0);
      if (!xml.FindChild(name)) return;
      // RemoveElement acts on the current element, so the match is made current under parent. A
      // failed removal ends the loop instead of finding the same element again.
      xml.SetPositions(parent, xml.ChildPos(), 0);
      if (!xml.RemoveElement()) return;
    }
  }
};

}  // namespace

CSettings::CSettings(const char16_t* programDir, const char16_t* exePath)
    : programDir_(programDir ? programDir : u"") {
  // A null exePath falls back to programDir + "Bytrove.exe", which relies on programDir ending
  // with a backslash.
  exePath_ = exePath ? std::u16string(exePath) : programDir_ + u"Bytrove.exe";
  setupPath_ = programDir_ + u"setup.xml";
  todayPath_ = programDir_ + u"Today.xml";
  // Load runs last because it reads both files through the paths set above.
  Load();
}

TodayItem CSettings::DefaultTodayItem() {
  // One buffer serves both templates; each result is copied into a std::u16string before the
  // buffer is reused.
  char16_t buffer[kTemplateCapacity];
  TodayItem item;
  item.name = u"活动连接";
  const std::u16string_view active = u"活动连接";
  // Every %s receives the same name, seven times here, producing placeholders such as "<活动连接_名称>".
  plat::FormatInto(buffer, kTemplateCapacity,
                   u"<%s_名称> <%s_当前流量> 月 <%s_当月流量>\n发送 <%s_发送> 接收 <%s_接收>\nIP地址 <%s_IP地址> 速度 <%s_速度>",
                   active, active, active, active, active, active, active);
  item.connected = buffer;
  const std::u16string_view last = u"上次连接";
  plat::FormatInto(buffer, kTemplateCapacity, u"<%s_名称> 日 <%s_当日流量> 月 <%s_当月流量>", last, last, last);
  item.disconnect = buffer;
  return item;
}

void CSettings::AddDefaultTodayIfNeeded() {
  // A default item is added only while Today is visible and empty; a hidden Today may stay empty.
  if (todayVisible_ && today_.empty()) today_.push_back(DefaultTodayItem());
}

bool CSettings::StartupShortcutPath(std::u16string& path) {
  plat::RegKey key;
  if (key.Open(plat::HKEY_LOCAL_MACHINE, u"System\\Explorer\\Shell Folders") != plat::ERROR_SUCCESS)
    return false;
  std::u16string folder;
  // The function fails when the key is missing, the value is missing or the folder name is empty.
  if (plat::RegQueryString(key.Get(), u"StartUp", &folder) != plat::ERROR_SUCCESS || folder.empty())
    return false;
  path = folder + u"\\Bytrove.lnk";
  return true;
}

void CSettings::Load() {
  Doc doc;
  // LoadXmlFile is used instead of LoadOrFresh so that a missing or damaged setup.xml leaves the
  // defaults in memory and writes no file.
  const XmlFileState state = LoadXmlFile(doc.xml, setupPath_, kRoot);
  std::u16string shortcut;
  if (state != XmlFileState::Read) {
    // Every default, nothing written but the start-up shortcut on a first
    // run. A damaged file was kept aside (the user is told at start) and
    // the shortcut still says whether Bytrove starts with the system.
    workDir_ = programDir_ + u"WorkDir\\";
    CreateFolderPath(workDir_);
    // Only a first run, with no file at all, turns start-with-system on, which creates the
    // shortcut.
    if (state == XmlFileState::Missing)
      SetStartWithSystem(1);
    else
      startWithSystem_ = StartupShortcutPath(shortcut) && plat::FileExists(shortcut) ? 1 : 0;
    AddDefaultTodayIfNeeded();
    return;
  }
  // The option is read from whether the shortcut exists, not from setup.xml, so it follows what
  // the next start will see.
  startWithSystem_ = StartupShortcutPath(shortcut) && plat::FileExists(shortcut) ? 1 : 0;

  doc.FindRoot();
  workDir_ = doc.FindInRoot(u"WorkDir") ? doc.xml.ChildText() : programDir_ + u"WorkDir\\";
  CreateFolderPath(workDir_);

  if (doc.FindInRoot(u"MainShow")) {
    const CXmlStore::Index mainShow = doc.xml.ChildPos();
    // MainShow becomes the current element, so each FindChild below continues after the previous
    // Item.
    doc.xml.SetPositions(doc.root, mainShow, 0);
    while (doc.xml.FindChild(u"Item"))
      mainShow_.push_back({doc.ChildInt(u"Type"), doc.xml.ChildAttribute(u"ID"), doc.xml.ChildAttribute(u"Name")});
  }

  if (doc.FindInRoot(u"Today")) {
    // Only Visible comes from setup.xml; the items are read from Today.xml.
    todayVisible_ = doc.ChildInt(u"Visible");
    LoadToday();
  } else {
    // Without a Today element, Today is hidden, unlike the member default of 1, so the next line
    // adds no default item.
    todayVisible_ = 0;
  }
  AddDefaultTodayIfNeeded();

  if (doc.FindInRoot(u"NotifyIcon")) notifyIconVisible_ = doc.ChildInt(u"Visible");
  if (doc.FindInRoot(u"Notification")) {
    notificationVisible_ = doc.ChildInt(u"Visible");
    notificationPosition_ = doc.ChildInt(u"Position");
  }
  if (doc.FindInRoot(u"Favourite")) {
    favouriteVisible_ = doc.ChildInt(u"Visible");
    favouriteAutoDownload_ = doc.ChildInt(u"AutoDownLoad");
  }
  if (doc.FindInRoot(u"Monitor")) {
    flowIntelVisible_ = doc.ChildInt(u"FlowIntelVisible");
    flowIntel_ = doc.ChildInt(u"FlowIntel");
    onlineIntelVisible_ = doc.ChildInt(u"OnlineIntelVisible");
    onlineIntel_ = doc.ChildInt(u"OnlineIntel");
  }
  // CountDay is stored as element text, not as an attribute.
  if (doc.FindInRoot(u"CountDay")) countDay_ = ParseInt(doc.xml.ChildText());
  if (doc.FindInRoot(u"AlermValve")) {
    flowAlerm_ = doc.ChildInt(u"FlowAlerm");
    flowAlermValve_ = doc.ChildInt(u"FlowAlermValve");
    onlineAlerm_ = doc.ChildInt(u"OnlineAlerm");
    onlineAlermValve_ = doc.ChildInt(u"OnlineAlermValve");
  }
}

void CSettings::LoadToday() {
  Doc doc;
  // Any failure to read Today.xml leaves today_ as it was, which is empty on the first load.
  if (LoadXmlFile(doc.xml, todayPath_, kRoot) != XmlFileState::Read || !doc.FindRoot()) return;
  // The root is made current so that FindChild walks its Item children in order.
  doc.xml.SetPositions(doc.rootParent, doc.root, 0);
  while (doc.xml.FindChild(u"Item"))
    today_.push_back({doc.xml.ChildAttribute(u"Name"), doc.xml.ChildAttribute(u"Disconnect"),
                      doc.xml.ChildAttribute(u"Connected")});
}

void CSettings::GetSettings(SettingsRecord& record) const {
  // Truncates to kWorkDirCapacity - 1 characters so the terminator always fits; a longer directory
  // is cut short.
  const std::size_t n = std::min(workDir_.size(), kWorkDirCapacity - 1);
  std::copy_n(workDir_.begin(), n, record.workDir);
  record.workDir[n] = u'\0';
  record.notifyIconVisible = notifyIconVisible_;
  record.startWithSystem = startWithSystem_;
  record.favouriteVisible = favouriteVisible_;
  record.favouriteAutoDownload = favouriteAutoDownload_;
  record.flowIntelVisible = flowIntelVisible_;
  record.flowIntel = flowIntel_;
  record.onlineIntelVisible = onlineIntelVisible_;
  // onlineIntel_ keeps the stored value; only the record reports 60.
  record.onlineIntel = 60;  // the time unit is always reported as one minute
  record.todayVisible = todayVisible_;
  // The lists are copied only when the caller supplied somewhere to put them.
  if (record.todayItems) *record.todayItems = today_;
  if (record.mainShow) *record.mainShow = mainShow_;
  record.notificationVisible = notificationVisible_;
  record.notificationPosition = notificationPosition_;
  record.flowAlerm = flowAlerm_;
  record.flowAlermValve = flowAlermValve_;
  record.onlineAlerm = onlineAlerm_;
  record.onlineAlermValve = onlineAlermValve_;
}

void CSettings::SetSettings(const SettingsRecord& record) {
  // The directory runs to the first NUL, or to the whole array when there is none.
  const char16_t* end = std::find(record.workDir, record.workDir + kWorkDirCapacity, u'\0');
  const std::u16string workDir(record.workDir, end);
  // Each setter rewrites its own group, so one SetSettings performs several load and save cycles
  // on setup.xml and one on Today.xml.
  SetWorkDir(workDir.c_str());
  SetNotifyIcon(record.notifyIconVisible);
  // This always deletes and recreates the shortcut, even when the value did not change.
  SetStartWithSystem(record.startWithSystem);
  SetFavourite(record.favouriteVisible, record.favouriteAutoDownload);
  SetMonitor(record.flowIntelVisible, record.flowIntel, record.onlineIntelVisible, record.onlineIntel);
  if (record.todayItems)
    SetToday(record.todayVisible, *record.todayItems);
  else
    SetTodayVisible(record.todayVisible);
  if (record.mainShow) SetMainShow(*record.mainShow);
  SetNotification(record.notificationVisible, record.notificationPosition);
  // The alarms are the only group written only when a value differs from memory.
  if (record.flowAlerm != flowAlerm_ || record.flowAlermValve != flowAlermValve_ ||
      record.onlineAlerm != onlineAlerm_ || record.onlineAlermValve != onlineAlermValve_)
    SetAlarms(record.flowAlerm, record.flowAlermValve, record.onlineAlerm, record.onlineAlermValve);
}

void CSettings::SetAlarms(std::int32_t flowAlerm, std::int32_t flowAlermValve, std::int32_t onlineAlerm,
                          std::int32_t onlineAlermValve) {
  flowAlerm_ = flowAlerm;
  flowAlermValve_ = flowAlermValve;
  onlineAlerm_ = onlineAlerm;
  onlineAlermValve_ = onlineAlermValve;
  const char16_t* names[] = {u"FlowAlerm", u"FlowAlermValve", u"OnlineAlerm", u"OnlineAlermValve"};
  const std::int32_t values[] = {flowAlerm, flowAlermValve, onlineAlerm, onlineAlermValve};
  SaveGroup(u"AlermValve", names, values, 4);
}

void CSettings::SaveGroup(const char16_t* element, const char16_t* const* names, const std::int32_t* values,
                          int count) {
  Doc doc;
  // A missing element is appended under the root. On failure nothing is saved, although the caller
  // has already set the members.
  if (!doc.LoadOrFresh(setupPath_) || !doc.FindOrAppendInRoot(element)) return;
  // kChild puts the attributes on the element that FindOrAppendInRoot left as the current child.
  for (int i = 0; i < count; ++i) doc.xml.SetAttribute(names[i], values[i], CXmlStore::kChild);
  doc.xml.SaveFile(setupPath_);
}

void CSettings::SetWorkDir(const char16_t* workDir) {
  workDir_ = workDir ? workDir : u"";
  Doc doc;
  // When a damaged setup.xml could not be set aside, the folder is still created but the file is
  // not touched.
  if (!doc.LoadOrFresh(setupPath_)) {
    CreateFolderPath(workDir_);
    return;
  }
  if (doc.FindInRoot(u"WorkDir")) {
    doc.xml.SetChildText(workDir_);
  } else {
    doc.xml.SetPositions(doc.rootParent, doc.root, 0);
    doc.xml.AppendElement(u"WorkDir", workDir_, CXmlStore::kAsChild);
  }
  doc.xml.SaveFile(setupPath_);
  CreateFolderPath(workDir_);
}

void CSettings::SetNotifyIcon(std::int32_t visible) {
  notifyIconVisible_ = visible;
  const char16_t* names[] = {u"Visible"};
  // The member's address serves as a one-element array of values.
  SaveGroup(u"NotifyIcon", names, &notifyIconVisible_, 1);
}

void CSettings::SetNotification(std::int32_t visible, std::int32_t position) {
  notificationVisible_ = visible;
  notificationPosition_ = position;
  const char16_t* names[] = {u"Visible", u"Position"};
  const std::int32_t values[] = {visible, position};
  SaveGroup(u"Notification", names, values, 2);
}

void CSettings::SetFavourite(std::int32_t visible, std::int32_t autoDownload) {
  favouriteVisible_ = visible;
  favouriteAutoDownload_ = autoDownload;
  const char16_t* names[] = {u"Visible", u"AutoDownLoad"};
  const std::int32_t values[] = {visible, autoDownload};
  SaveGroup(u"Favourite", names, values, 2);
}

void CSettings::SetMonitor(std::int32_t flowIntelVisible, std::int32_t flowIntel, std::int32_t onlineIntelVisible,
                           std::int32_t onlineIntel) {
  flowIntelVisible_ = flowIntelVisible;
  flowIntel_ = flowIntel;
  onlineIntelVisible_ = onlineIntelVisible;
  onlineIntel_ = onlineIntel;
  const char16_t* names[] = {u"FlowIntelVisible", u"FlowIntel", u"OnlineIntelVisible", u"OnlineIntel"};
  const std::int32_t values[] = {flowIntelVisible, flowIntel, onlineIntelVisible, onlineIntel};
  SaveGroup(u"Monitor", names, values, 4);
}

void CSettings::SetTodayVisible(std::int32_t visible) {
  todayVisible_ = visible;
  const char16_t* names[] = {u"Visible"};
  SaveGroup(u"Today", names, &todayVisible_, 1);
  // The default item is added to memory only; Today.xml is not written here.
  AddDefaultTodayIfNeeded();
}

void CSettings::SetToday(std::int32_t visible, const TodayList& items) {
  todayVisible_ = visible;
  const char16_t* names[] = {u"Visible"};
  SaveGroup(u"Today", names, &todayVisible_, 1);
  // Visible goes to setup.xml and the items go to Today.xml, which are two separate load and save
  // cycles.
  today_ = items;
  SaveTodayItems();
  // The default is added after saving, so an empty list stays empty in Today.xml and the default
  // is added again at each load.
  AddDefaultTodayIfNeeded();
}

void CSettings::SaveTodayItems() {
  Doc doc;
  if (!doc.LoadOrFresh(todayPath_)) return;
  // Old Item elements are removed first, so the file holds exactly today_; the root's other
  // children are kept.
  doc.RemoveChildren(doc.rootParent, doc.root, u"Item");
  for (const TodayItem& item : today_) {
    doc.xml.SetPositions(doc.rootParent, doc.root, 0);
    // If an append fails, the method returns without saving, so the file on disk stays as it was.
    if (!doc.xml.AppendElement(u"Item", {}, CXmlStore::kAsChild)) return;
    doc.xml.SetAttribute(u"Name", item.name, CXmlStore::kChild);
    doc.xml.SetAttribute(u"Disconnect", item.disconnect, CXmlStore::kChild);
    doc.xml.SetAttribute(u"Connected", item.connected, CXmlStore::kChild);
  }
  doc.xml.SaveFile(todayPath_);
}

void CSettings::SetMainShow(const MainShowList& items) {
  mainShow_ = items;
  Doc doc;
  if (!doc.LoadOrFresh(setupPath_) || !doc.FindOrAppendInRoot(u"MainShow")) return;
  const CXmlStore::Index mainShow = doc.xml.ChildPos();
  // RemoveChildren needs MainShow's position together with its parent, the root.
  doc.RemoveChildren(doc.root, mainShow, u"Item");
  for (const MainShowItem& item : mainShow_) {
    doc.xml.SetPositions(doc.root, mainShow, 0);
    if (!doc.xml.AppendElement(u"Item", {}, CXmlStore::kAsChild)) return;
    doc.xml.SetAttribute(u"Type", item.type, CXmlStore::kChild);
    doc.xml.SetAttribute(u"ID", item.id, CXmlStore::kChild);
    doc.xml.SetAttribute(u"Name", item.name, CXmlStore::kChild);
  }
  doc.xml.SaveFile(setupPath_);
}

void CSettings::SetStartWithSystem(std::int32_t on) {
  std::u16string shortcut;
  // When the registry names no start-up folder, the option is forced off.
  if (!StartupShortcutPath(shortcut)) {
    startWithSystem_ = 0;
    return;
  }
  // Deleting first means that off removes the shortcut and on rebuilds it with the current
  // exePath_ and the "-minize" argument.
  plat::DeleteFile(shortcut);
  // The option is on only when the shortcut really exists: its presence is
  // what the next start reads back.
  startWithSystem_ = on && plat::ShCreateShortcut(shortcut, u"\"" + exePath_ + u"\" -minize") ? 1 : 0;
}
