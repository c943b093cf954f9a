/*
 * Finds the start-up folder from the registry and starts each shortcut in it through
 * ShellExecuteEx, after splitting its target into program and parameters.
 */
#include "platform/shell/StartUp.h"

#include <vector>

#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/Shortcut.h"

namespace plat::shell {

std::u16string StartUpFolder() {
  RegKey key;
  std::u16string folder;
  if (key.Open(HKEY_LOCAL_MACHINE, u"System\\Explorer\\Shell Folders") == ERROR_SUCCESS)
    RegQueryString(key.Get(), u"StartUp", &folder);
  // An empty value counts as missing too.
  if (folder.empty()) folder = u"\\Windows\\StartUp";
  return folder;
}

int RunStartUpShortcuts() {
  std::u16string folder = StartUpFolder();
  std::vector<FindEntry> entries;
  if (!FindFiles(folder, u"*.lnk", entries)) return 0;
  int started = 0;
  for (const FindEntry& e : entries) {
    if (e.isDirectory) continue;
    std::u16string target;
    // An unreadable shortcut is skipped and the others still run.
    if (!ShReadShortcut(folder + u"\\" + e.name, target)) continue;
    // The program is the first word (quoted when it holds spaces).
    std::u16string program, parameters;
    std::size_t i = 0;
    while (i < target.size() && target[i] == u' ') ++i;
    if (i < target.size() && target[i] == u'"') {
      std::size_t end = target.find(u'"', i + 1);
      // A quote with no closing quote skips this shortcut.
      if (end == std::u16string::npos) continue;
      // Example: "\Program Files\x.exe" -min gives the program \Program Files\x.exe and the
      // parameters -min.
      program = target.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      std::size_t end = target.find(u' ', i);
      program = target.substr(i, end == std::u16string::npos ? std::u16string::npos : end - i);
      // Without a space the rest of the target is the program and the parameters are empty.
      i = end == std::u16string::npos ? target.size() : end;
    }
    parameters = Trim(std::u16string_view(target).substr(i));
    if (ShellExecuteEx(program, parameters)) ++started;
  }
  return started;
}

}  // namespace plat::shell
