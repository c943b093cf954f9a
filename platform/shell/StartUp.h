// The start-up folder: every shortcut in it is started when the shell starts.
#pragma once

#include <string>

namespace plat::shell {

// The folder named by "StartUp" under "System\Explorer\Shell Folders",
// "\Windows\StartUp" when the value is missing.
std::u16string StartUpFolder();
// Starts the target of each "*.lnk" in the folder (a quoted or plain
// program path, then its parameters). Returns how many started.
int RunStartUpShortcuts();

}  // namespace plat::shell
