// bytrove-device: inspect and drive the device layer from a shell.
#include <cstdio>
#include <cstring>

#include "platform/tools/Commands.h"

namespace plat::tool {
namespace {

// One line per group.
const CommandGroup& (*const kGroups[])() = {
    RegCommands,
    NetCommands,
    ScreenshotCommands,
    TapCommands,
    HoldCommands,
    KeyCommands,
};

// Prints the group's name and summary, then each subcommand's usage line followed by its help
// text.
void PrintGroup(const CommandGroup& g) {
  std::printf("%s: %s\n", g.name, g.summary);
  for (std::size_t i = 0; i < g.count; ++i) {
    const Subcommand& s = g.subcommands[i];
    // The fallback is written as the group's own command ("tap X Y").
    if (g.fallback && !std::strcmp(s.name, g.fallback))
      std::printf("  bytrove-device %s %s\n", g.name, s.usage);
    else
      std::printf("  bytrove-device %s %s %s\n", g.name, s.name, s.usage);
    // Indent every line of the help text.
    for (const char* line = s.help; *line;) {
      // Help text is split at each newline, and every piece is printed with a six-space indent.
      // line then skips past the newline, so a help string ending in "\n" prints no empty last
      // line.
      const char* end = std::strchr(line, '\n');
      std::size_t n = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
      std::printf("      %.*s\n", static_cast<int>(n), line);
      line += n + (end ? 1 : 0);
    }
  }
}

void PrintHelp() {
  std::printf(
      "usage: bytrove-device GROUP SUBCOMMAND [ARGS...]\n"
      "       bytrove-device [GROUP] --help\n"
      "The device root is $BYTROVE_DEVICE_ROOT, else ${XDG_DATA_HOME:-$HOME/.local/share}/bytrove/device.\n"
      "Exit status: 0 done, 1 the device refused or lacks it, 2 wrong command line.\n\n");
  // Groups print in kGroups order, each followed by a blank line.
  for (auto group : kGroups) {
    PrintGroup(group());
    std::printf("\n");
  }
}

bool IsHelp(const char* word) { return !std::strcmp(word, "--help") || !std::strcmp(word, "-h") || !std::strcmp(word, "help"); }

int Main(int argc, char** argv) {
  // With no group at all the help is printed but the status is kUsage; when help is asked for, the
  // status is kOk.
  if (argc < 2 || IsHelp(argv[1])) {
    PrintHelp();
    return argc < 2 ? kUsage : kOk;
  }
  for (auto groupFn : kGroups) {
    const CommandGroup& g = groupFn();
    if (std::strcmp(g.name, argv[1]) != 0) continue;
    // The same rule holds within a group: a bare group name prints its help and returns kUsage.
    if (argc < 3 || IsHelp(argv[2])) {
      PrintGroup(g);
      return argc < 3 ? kUsage : kOk;
    }
    for (std::size_t i = 0; i < g.count; ++i) {
      // A matched subcommand gets the words after its name, argv[3] onward.
      if (std::strcmp(g.subcommands[i].name, argv[2]) == 0) return g.subcommands[i].run(Args(argv + 3, argv + argc));
    }
    // Otherwise a word not starting with '-' is taken as the fallback's first argument. With
    // fallback "save", "screenshot out.png" passes {"out.png"}, while an unknown option like "-x"
    // is still reported.
    if (g.fallback && argv[2][0] != '-') {
      for (std::size_t i = 0; i < g.count; ++i) {
        if (std::strcmp(g.subcommands[i].name, g.fallback) == 0) return g.subcommands[i].run(Args(argv + 2, argv + argc));
      }
    }
    std::fprintf(stderr, "bytrove-device: %s has no subcommand '%s'; see bytrove-device %s --help\n", g.name, argv[2],
                 g.name);
    return kUsage;
  }
  // Reached only when no group name matched argv[1].
  std::fprintf(stderr, "bytrove-device: unknown group '%s'; see bytrove-device --help\n", argv[1]);
  return kUsage;
}

}  // namespace
}  // namespace plat::tool

int main(int argc, char** argv) { return plat::tool::Main(argc, argv); }
