// Subcommands of bytrove-device, the device layer's command-line tool.
//
// Each group ("reg", "net", ...) lives in a file of its own and hands main a
// table of its subcommands through one function; main.cpp lists the
// groups, one line each.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace plat::tool {

using Args = std::vector<std::string>;  // the words after the subcommand, UTF-8

// Exit codes of every subcommand.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;  // the device said no (missing key, I/O)
inline constexpr int kUsage = 2;   // the command line was wrong

struct Subcommand {
  const char* name;
  const char* usage;  // the arguments, e.g. "KEY NAME"
  const char* help;   // one or more lines, no trailing newline
  int (*run)(const Args& args);
};

struct CommandGroup {
  const char* name;
  const char* summary;
  const Subcommand* subcommands;
  std::size_t count;
  // The subcommand that runs when the word after the group names none of
  // them; that word is then its first argument ("screenshot FILE").
  const char* fallback = nullptr;
};

// The groups; each is defined in its own file.
const CommandGroup& RegCommands();
const CommandGroup& NetCommands();
const CommandGroup& ScreenshotCommands();
const CommandGroup& TapCommands();
const CommandGroup& HoldCommands();
const CommandGroup& KeyCommands();

}  // namespace plat::tool
