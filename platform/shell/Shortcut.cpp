/*
 * Writes and reads shortcut files in the count#target form, converting between UTF-16 and the
 * device's ANSI code page.
 */
#include "platform/shell/Shortcut.h"

#include <string>

#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"

namespace plat {

bool ShCreateShortcut(std::u16string_view shortcutDevicePath, std::u16string_view target) {
  if (target.empty()) return false;
  std::u16string text;
  // The count is in UTF-16 units of the target, so "x.exe" gives "5#x.exe".
  std::string count = std::to_string(target.size());
  text.assign(count.begin(), count.end());
  text += u'#';
  text += target;
  std::string ansi;
  std::size_t lost = 0;
  if (!WideToAnsi(text, ansi, &lost) || lost != 0) return false;

  auto file = File::Open(shortcutDevicePath, "wb");
  if (!file) return false;
  bool ok = file->Write(ansi.data(), ansi.size()) == ansi.size() && file->Flush();
  file->Close();
  if (!ok) DeleteFile(shortcutDevicePath);  // a half-written shortcut must not run
  return ok;
}

bool ParseShortcutText(std::u16string_view text, std::u16string& target) {
  std::size_t i = 0;
  std::size_t count = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    count = count * 10 + static_cast<std::size_t>(text[i] - u'0');
    // Capping at 0xFFFF keeps the count from overflowing on a long run of digits.
    if (count > 0xFFFF) return false;
    ++i;
  }
  // i == 0 means no digit came before the "#".
  if (i == 0 || i >= text.size() || text[i] != u'#') return false;
  ++i;
  // Text past the count is ignored: "3#abcd" yields "abc".
  if (count == 0 || text.size() - i < count) return false;
  target.assign(text.substr(i, count));
  return true;
}

bool ShReadShortcut(std::u16string_view shortcutDevicePath, std::u16string& target) {
  auto file = File::Open(shortcutDevicePath, "rb");
  if (!file) return false;
  std::string bytes;
  char buffer[512];
  std::size_t n;
  while ((n = file->Read(buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, n);
    // The cap stops an oversized file from being read whole into memory.
    if (bytes.size() > 64 * 1024) return false;  // no shortcut is this long
  }
  std::u16string text;
  if (!AnsiToWide(bytes, text)) return false;
  return ParseShortcutText(text, target);
}

}  // namespace plat
