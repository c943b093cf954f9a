#include "app/DamagedFilesNotice.h"

#include "platform/win/MessageBox.h"

std::u16string DamagedFilesText(const std::vector<DamagedFileNote>& notes) {
  std::u16string text;
  for (const DamagedFileNote& note : notes) {
    if (!text.empty()) text += u"\n\n";
    text += u"文件 " + note.path + u" 已损坏，无法读取，现使用默认设置。\n";
    if (note.copy.empty())
      text += u"该文件无法改名，已原样保留，不会被覆盖。";
    else
      text += u"原文件已另存为：\n" + note.copy;
  }
  return text;
}

void TellDamagedFiles(plat::Hwnd owner) {
  const std::vector<DamagedFileNote> notes = TakeDamagedFileNotes();
  if (notes.empty()) return;
  plat::MessageBox(owner, DamagedFilesText(notes), u"Bytrove", plat::MB_OK | plat::MB_ICONINFORMATION);
}
