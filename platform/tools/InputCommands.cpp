// bytrove-device tap / hold / key: a finger and a keyboard on the device
// screen, through the XTest extension, so a screen can be driven from a
// shell without other tools. Points are screen pixels, as a screenshot
// shows them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/tools/Commands.h"
#include "platform/win/Automation.h"
#include "platform/win/Window.h"

namespace plat::tool {
namespace {

constexpr std::uint32_t kDefaultHoldMs = 1000;  // well past the tap-and-hold time

bool ParseInt(const std::string& text, long low, long high, long& out) {
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && end && *end == 0 && out >= low && out <= high;
}

bool ParsePoint(const Args& args, Point& p) {
  long x, y;
  if (args.size() < 2 || !ParseInt(args[0], 0, 65535, x) || !ParseInt(args[1], 0, 65535, y)) return false;
  p = {static_cast<int>(x), static_cast<int>(y)};
  return true;
}

bool NeedDisplay() {
  if (HasDisplay()) return true;
  std::fprintf(stderr, "bytrove-device: no X display (set DISPLAY)\n");
  return false;
}

int Tap(const Args& args) {
  Point p;
  if (args.size() != 2 || !ParsePoint(args, p)) return kUsage;
  if (!NeedDisplay()) return kFailed;
  return SendTap(p) ? kOk : kFailed;
}

int Hold(const Args& args) {
  Point p;
  long ms = kDefaultHoldMs;
  if (args.size() < 2 || args.size() > 3 || !ParsePoint(args, p)) return kUsage;
  if (args.size() == 3 && !ParseInt(args[2], 1, 60000, ms)) return kUsage;
  if (!NeedDisplay()) return kFailed;
  return SendTap(p, static_cast<std::uint32_t>(ms)) ? kOk : kFailed;
}

// The keyboard, on a display connection of the command's own.
//
// A character that no key gives is lent a spare key: one with no symbol, or
// one an earlier command lent. The program reads a lent key's symbol when
// the key arrives, which may be after this command has ended, so the loans
// are not taken back and every character of one command has a key of its
// own; commands start their loans at different keys.
class Keyboard {
 public:
  Keyboard() : dpy_(XOpenDisplay(nullptr)) {}
  ~Keyboard() {
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
  }
  explicit operator bool() const {
    int ev, err, major, minor;
    return dpy_ != nullptr && XTestQueryExtension(dpy_, &ev, &err, &major, &minor);
  }

  // Presses and releases the key that gives `sym`, with Shift when the
  // symbol is on the shifted level.
  bool Type(KeySym sym) {
    KeyCode code = XKeysymToKeycode(dpy_, sym);
    bool shift = false;
    if (code != 0 && XkbKeycodeToKeysym(dpy_, code, 0, 0) != sym) {
      shift = XkbKeycodeToKeysym(dpy_, code, 0, 1) == sym;
      if (!shift) code = 0;
    }
    if (code == 0 && !(code = Lend(sym))) return false;
    const KeyCode shiftCode = XKeysymToKeycode(dpy_, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(dpy_, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(dpy_, shiftCode, False, CurrentTime);
    XSync(dpy_, False);
    usleep(20000);  // one key after the other, as a hand types
    return true;
  }

 private:
  static bool Lendable(const KeySym* syms, int count) {
    for (int i = 0; i < count; ++i) {
      if (syms[i] != NoSymbol && syms[i] < 0x01000100) return false;  // a real key's symbol
    }
    return true;
  }

  KeyCode Lend(KeySym sym) {
    if (!scanned_) {
      scanned_ = true;
      int low = 0, high = 0, perCode = 0;
      XDisplayKeycodes(dpy_, &low, &high);
      KeySym* map = XGetKeyboardMapping(dpy_, static_cast<KeyCode>(low), high - low + 1, &perCode);
      if (map == nullptr) return 0;
      for (int code = low; code <= high; ++code) {
        if (Lendable(map + (code - low) * perCode, perCode)) spares_.push_back(static_cast<KeyCode>(code));
      }
      XFree(map);
      next_ = spares_.empty() ? 0 : static_cast<std::size_t>(getpid()) % spares_.size();
    }
    if (lent_ == spares_.size()) return 0;  // more different characters than spare keys
    const KeyCode code = spares_[(next_ + lent_++) % spares_.size()];
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(dpy_, code, 2, syms, 1);
    XSync(dpy_, False);
    return code;
  }

  Display* dpy_;
  bool scanned_ = false;
  std::vector<KeyCode> spares_;
  std::size_t next_ = 0, lent_ = 0;
};

// A key name (Return, Tab, Escape, BackSpace, Delete, Up, Down, Left,
// Right, space, F1, F2, ... any X key name) or NoSymbol.
KeySym NamedKey(const std::string& word) {
  if (word.size() < 2) return NoSymbol;
  if (word == "Enter") return XK_Return;
  if (word == "Esc") return XK_Escape;
  if (word == "Back") return XK_BackSpace;
  return XStringToKeysym(word.c_str());
}

// The symbol that types one character.
KeySym CharacterKey(char32_t c) {
  if (c == U'\n' || c == U'\r') return XK_Return;
  if (c == U'\t') return XK_Tab;
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<KeySym>(c);
  return static_cast<KeySym>(0x01000000u | c);
}

int Key(const Args& args) {
  if (args.size() != 1 || args[0].empty()) return kUsage;
  if (!NeedDisplay()) return kFailed;
  Keyboard keyboard;
  if (!keyboard) {
    std::fprintf(stderr, "bytrove-device: the display has no XTest extension\n");
    return kFailed;
  }
  const KeySym named = NamedKey(args[0]);
  if (named != NoSymbol) return keyboard.Type(named) ? kOk : kFailed;
  const std::u16string text = Utf8ToWide(args[0]);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (!keyboard.Type(CharacterKey(c))) {
      std::fprintf(stderr, "bytrove-device: cannot type character %zu of the text\n", i + 1);
      return kFailed;
    }
  }
  return kOk;
}

const Subcommand kTap[] = {
    {"at", "X Y", "Taps the device screen at X Y (screen pixels, as a screenshot shows them).", Tap},
};
const Subcommand kHold[] = {
    {"at", "X Y [MS]",
     "Presses at X Y for MS milliseconds (default 1000), long enough for a\n"
     "tap-and-hold menu.",
     Hold},
};
const Subcommand kKey[] = {
    {"press", "NAME|TEXT",
     "Presses one key by its name (Return, Tab, Escape, BackSpace, Delete, Up,\n"
     "Down, Left, Right, space, F1, F2 or any X key name), or types TEXT\n"
     "character by character (Chinese included) into the focused field.",
     Key},
};

}  // namespace

const CommandGroup& TapCommands() {
  static const CommandGroup group{"tap", "a finger on the device screen (\"tap X Y\")", kTap, 1, "at"};
  return group;
}
const CommandGroup& HoldCommands() {
  static const CommandGroup group{"hold", "tap-and-hold on the device screen (\"hold X Y\")", kHold, 1, "at"};
  return group;
}
const CommandGroup& KeyCommands() {
  static const CommandGroup group{"key", "the device's keys (\"key Return\", \"key 文字\")", kKey, 1, "press"};
  return group;
}

}  // namespace plat::tool
