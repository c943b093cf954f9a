#include "config/DamagedFiles.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "config/CXmlStore.h"
#include "platform/fs/DeviceFs.h"
#include "platform/fs/SafeSave.h"

namespace {

std::mutex g_notesLock;
std::vector<DamagedFileNote> g_notes;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool HasRoot(CXmlStore& xml, std::u16string_view root) {
  xml.SetPositions(0, 0, 0);
  return xml.IsWellFormed() && xml.FindSibling(root);
}

// A root that reads whole followed by one stray character (and blanks):
// the document is taken without the stray character.
bool ReadsWithoutStrayTail(CXmlStore& xml, std::u16string_view root) {
  const std::u16string& text = xml.DocumentText();
  const std::size_t end = text.rfind(u'>');
  if (end == std::u16string::npos) return false;
  int stray = 0;
  for (std::size_t i = end + 1; i < text.size(); ++i)
    if (!IsBlank(text[i])) ++stray;
  if (stray != 1) return false;
  const std::u16string kept = text.substr(0, end + 1);
  return xml.ParseText(kept) && HasRoot(xml, root);
}

// Bytes that are not UTF-8 decode to U+FFFD: a file in another encoding
// than the one it declares (or none) would lose its text on the next save.
bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

bool LostInDecoding(const CXmlStore& xml, std::u16string_view path) {
  if (xml.DocumentText().find(u'\uFFFD') == std::u16string::npos) return false;
  std::unique_ptr<plat::File> file = plat::File::Open(path, "rb");
  if (!file) return false;
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, file->Length())), '\0');
  bytes.resize(file->Read(bytes.data(), bytes.size()));
  // A declared ANSI code page decodes every byte; only UTF-8 can fail.
  std::string head = bytes.substr(0, 100);
  for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (head.find("encoding") != std::string::npos && head.find("utf-8") == std::string::npos) return false;
  return !ValidUtf8(bytes);
}

}  // namespace

XmlFileState LoadXmlFile(CXmlStore& xml, std::u16string_view path, std::u16string_view root) {
  if (!plat::FileExists(path)) return XmlFileState::Missing;
  if (xml.LoadFile(path) && (HasRoot(xml, root) || ReadsWithoutStrayTail(xml, root)) && !LostInDecoding(xml, path))
    return XmlFileState::Read;
  DamagedFileNote note{std::u16string(path), plat::KeepFileAside(path)};
  const bool moved = !note.copy.empty();
  NoteDamagedFile(std::move(note));
  xml.ParseText(u"");
  return moved ? XmlFileState::Damaged : XmlFileState::Stuck;
}

void NoteDamagedFile(DamagedFileNote note) {
  std::lock_guard<std::mutex> hold(g_notesLock);
  g_notes.push_back(std::move(note));
}

std::vector<DamagedFileNote> TakeDamagedFileNotes() {
  std::lock_guard<std::mutex> hold(g_notesLock);
  std::vector<DamagedFileNote> taken;
  taken.swap(g_notes);
  return taken;
}
