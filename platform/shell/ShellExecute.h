// Shell-execute: opens a link in the browser or starts a device program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// "http://" and "https://" links go to the command in BYTROVE_BROWSER
// (else xdg-open); "mailto:" addresses (any letter case) to BYTROVE_MAIL,
// else xdg-email, else xdg-open, as a "mailto:" URL, and fail when none of
// them exists; anything else is a device path of a program, started with
// the parameters (split at spaces, double quotes group). The program runs
// on its own; false when it cannot be started.
bool ShellExecuteEx(std::u16string_view file, std::u16string_view parameters);

// A command line split as the phone's programs split theirs.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

// Tests see what would be started instead of starting it; null puts it back.
using ShellExecuteHook = bool (*)(const std::vector<std::string>& argv);
void SetShellExecuteHookForTest(ShellExecuteHook hook);

}  // namespace plat
