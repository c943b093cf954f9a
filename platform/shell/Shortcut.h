// The phone's shortcut file: a short text file holding the target's length in
// characters, "#", then the target ("44#\"\Program Files\x\x.exe\" -minize").
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Writes (replacing) the shortcut at a device path. The text is stored in the
// device's ANSI code page, as the phone stores it. Fails when the target is
// empty, when it has a character the code page cannot hold (a shortcut that
// would start something else is worse than none), or when the file cannot
// be written.
bool ShCreateShortcut(std::u16string_view shortcutDevicePath, std::u16string_view target);

// Reads a shortcut's target. The count before "#" bounds the target: extra
// text after it (a trailing line break) is ignored; a count larger than the
// text, a missing "#" or a count that is not a number make the file unreadable
// (false).
bool ShReadShortcut(std::u16string_view shortcutDevicePath, std::u16string& target);

// The same on text already read; for tests and the shell's start-up folder.
bool ParseShortcutText(std::u16string_view text, std::u16string& target);

}  // namespace plat
