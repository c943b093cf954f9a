// bytrove-device screenshot: a PNG of the device screen or of one window.
#include <cstdio>
#include <cstdlib>

#include "platform/base/Text.h"
#include "platform/tools/Commands.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"

namespace plat::tool {
namespace {

// args[0] is the PNG file and args[1] the optional window. A wrong count returns kUsage with no
// message.
int Save(const Args& args) {
  if (args.empty() || args.size() > 2) return kUsage;
  // The display is checked before any window lookup or capture is tried.
  if (!HasDisplay()) {
    std::fprintf(stderr, "bytrove-device: no X display (set DISPLAY)\n");
    return kFailed;
  }
  // Without a window argument hwnd stays 0, and CaptureScreen is given 0 for the whole screen.
  Hwnd hwnd = 0;
  if (args.size() == 2) {
    // A window id (0x...) or a top-level window's title.
    char* end = nullptr;
    unsigned long id = std::strtoul(args[1].c_str(), &end, 0);
    // The argument is an id only when strtoul consumed all of it and the result is nonzero.
    // "0x1a00003" is an id, while "Editor" or "0" is looked up as a title with an empty class.
    hwnd = (end && *end == 0 && id) ? static_cast<Hwnd>(id) : FindWindow(u"", Utf8ToWide(args[1]));
    if (!hwnd || !IsWindow(hwnd)) {
      std::fprintf(stderr, "bytrove-device: no window '%s'\n", args[1].c_str());
      return kFailed;
    }
  }
  auto image = CaptureScreen(hwnd);
  if (!image || !SavePng(*image, args[0])) {
    std::fprintf(stderr, "bytrove-device: cannot save the screenshot to %s\n", args[0].c_str());
    return kFailed;
  }
  return kOk;
}

const Subcommand kSubcommands[] = {
    {"save", "FILE [WINDOW]",
     "Saves a PNG of the device screen, or of one window given by its id\n"
     "(0x...) or its title, as it shows on screen.",
     Save},
};

}  // namespace

const CommandGroup& ScreenshotCommands() {
  // "save" is the fallback, so "screenshot out.png" runs Save with out.png as args[0].
  static const CommandGroup group{"screenshot", "pictures of the device screen (\"screenshot FILE\" saves)",
                                  kSubcommands, sizeof kSubcommands / sizeof kSubcommands[0], "save"};
  return group;
}

}  // namespace plat::tool
