/*
 * Turns update and feedback exchanges with the servers into plain functions the pages call, so the
 * pages hold no parsing or URL logic. ReadUpdateNotes and NotesPathForModule deal with the stored
 * reply, UpdateCheckUrl and FeedbackUrl build the request addresses, NewVersionDestination and
 * NewVersionArrived place and check a download, and BuildFeedbackForm makes the posted form. No
 * function keeps state between calls.
 */
#include "online/AboutOnline.h"

#include "config/CXmlStore.h"
#include "online/CVelUpLoad.h"
#include "online/ServerSettings.h"
#include "platform/base/Format.h"
#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"

namespace {

constexpr char16_t kCheckPath[] = u"/Bytrove/CheckUpdate.asp?version=";
constexpr char16_t kFeedbackPath[] = u"/bytrove/AutoFeedback.asp";

// The text of the root's first child of that name; empty when absent.
std::u16string ChildText(CXmlStore& xml, CXmlStore::Index parent, CXmlStore::Index current,
                         std::u16string_view name) {
  // Each lookup first moves back to the saved position, so it does not depend on where an earlier
  // search left the store.
  xml.SetPositions(parent, current, 0);
  return xml.FindChild(name) ? xml.ChildText() : std::u16string();
}

}  // namespace

bool ReadUpdateNotes(std::u16string_view path, UpdateNotes& notes) {
  CXmlStore xml;
  // A reply cut short is not a reply: only a whole document counts.
  if (!xml.LoadFile(path) || !xml.IsWellFormed()) return false;
  // Finds the root "Bytrove" from the start of the document and keeps its positions for the three
  // child lookups below.
  xml.SetPositions(0, 0, 0);
  if (!xml.FindSibling(u"Bytrove")) return false;
  const CXmlStore::Index parent = xml.ParentPos(), current = xml.CurrentPos();
  notes.version = ChildText(xml, parent, current, u"Version");
  notes.content = ChildText(xml, parent, current, u"Content");
  notes.downloadUrl = plat::Trim(ChildText(xml, parent, current, u"DownloadUrl"));
  return true;
}

// For example "\Program Files\Bytrove\bytrove.exe" gives "\Program Files\Bytrove\WhatNew.xml"; a
// path with no "\" gives "\WhatNew.xml".
std::u16string NotesPathForModule(std::u16string_view modulePath) {
  const std::size_t cut = modulePath.rfind(u'\\');
  std::u16string dir(cut == std::u16string_view::npos ? std::u16string_view() : modulePath.substr(0, cut));
  return dir + u"\\" + kNotesFileName;
}

std::u16string UpdateCheckUrl() {
  return ServerUrl(GetUpdateServer(), std::u16string(kCheckPath) + kProgramVersion);
}

std::u16string FeedbackUrl() { return ServerUrl(GetFeedbackServer(), kFeedbackPath); }

std::u16string NewVersionDestination(std::u16string_view folder, std::u16string_view address) {
  std::u16string dir = plat::Trim(folder);
  if (dir.empty()) return {};
  if (dir.back() != u'\\' && dir.back() != u'/') dir += u'\\';

  std::u16string_view url = address;
  const std::size_t end = url.find_first_of(u"?#");
  if (end != std::u16string_view::npos) url = url.substr(0, end);
  std::u16string name = kNewVersionFallbackName;
  const std::size_t slash = url.rfind(u'/');
  if (slash != std::u16string_view::npos) {
    std::u16string_view segment = url.substr(slash + 1);
    if (!segment.empty() && segment != u"." && segment != u".." &&
        segment.find_first_of(u"\\:") == std::u16string_view::npos)
      name = segment;
  }
  return dir + name;
}

bool NewVersionArrived(bool transferSucceeded, std::u16string_view destination) {
  // The length is checked only after the file is known to exist; a zero-length file counts as not
  // arrived.
  return transferSucceeded && plat::FileExists(destination) && plat::FileLength(destination) > 0;
}

bool BuildFeedbackForm(std::u16string_view name, std::u16string_view email, std::u16string_view suggestion,
                       std::u16string& form) {
  // Only the suggestion decides whether anything is sent; empty name and email still go as empty
  // values. On false `form` is left as it was.
  const std::u16string body = plat::Trim(UrlEncodeValue(suggestion));
  if (body.empty()) return false;
  form = plat::Format(u"version=%s&name=%s&email=%s&body=%s", kProgramVersion, plat::Trim(UrlEncodeValue(name)),
                      plat::Trim(UrlEncodeValue(email)), body);
  return true;
}
