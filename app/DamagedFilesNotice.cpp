/*
 * Builds and shows the start-up notice for the damaged-file notes handed over by
 * TakeDamagedFileNotes.
 */
#include "app/DamagedFilesNotice.h"

#include "platform/win/MessageBox.h"

namespace {

// The folder keeps its trailing backslash: "\a\b.dat" gives "\a\" and "b.dat". With no backslash,
// rfind's npos plus one is 0, so the folder is empty and the name is the whole path.
std::u16string FolderOf(const std::u16string& path) { return path.substr(0, path.rfind(u'\\') + 1); }
std::u16string NameOf(const std::u16string& path) { return path.substr(path.rfind(u'\\') + 1); }

}  // namespace

// Short lines for a narrow screen: the names first, then the folder once
// (the files normally share the program's folder) and the copies' names.
std::u16string DamagedFilesText(const std::vector<DamagedFileNote>& notes) {
  if (notes.empty()) return {};
  const std::u16string folder = FolderOf(notes[0].path);
  bool oneFolder = true;
  // True only if every path shares the first one's folder; then names are shown short and the
  // folder once.
  for (const DamagedFileNote& note : notes) oneFolder = oneFolder && FolderOf(note.path) == folder;

  std::u16string text = u"以下文件已损坏，无法读取，现使用默认设置：\n";
  for (const DamagedFileNote& note : notes) text += (oneFolder ? NameOf(note.path) : note.path) + u"\n";
  text += oneFolder ? u"\n原文件已另存在 " + folder + u" 中：\n" : std::u16string(u"\n原文件已另存为：\n");
  for (const DamagedFileNote& note : notes) {
    // An empty copy means the file could not be renamed.
    if (note.copy.empty())
      text += NameOf(note.path) + u"（无法改名，已原样保留）\n";
    else
      text += (oneFolder ? NameOf(note.copy) : note.copy) + u"\n";
  }
  // Drops the final newline; the text always ends in one, since there is at least one note.
  text.pop_back();
  return text;
}

void TellDamagedFiles(plat::Hwnd owner) {
  const std::vector<DamagedFileNote> notes = TakeDamagedFileNotes();
  if (notes.empty()) return;
  plat::MessageBox(owner, DamagedFilesText(notes), u"Bytrove", plat::MB_OK | plat::MB_ICONINFORMATION);
}
