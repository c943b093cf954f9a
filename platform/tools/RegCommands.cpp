// bytrove-device reg: the registry (HKEY_LOCAL_MACHINE) from a shell.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "platform/base/Text.h"
#include "platform/registry/Registry.h"
#include "platform/tools/Commands.h"

namespace plat::tool {
namespace {

// "HKLM\Comm\ConnMgr", "HKEY_LOCAL_MACHINE\Comm" and "Comm" all name the same key.
std::u16string KeyPath(const std::string& arg) {
  std::u16string path = Utf8ToWide(arg);
  for (std::u16string_view prefix : {std::u16string_view(u"HKEY_LOCAL_MACHINE"), std::u16string_view(u"HKLM")}) {
    // A prefix counts only when the whole word matches and is followed by a backslash or the end.
    // "hklm" becomes "" (the root), "HKLM\Comm" becomes "\Comm" with its backslash kept, and
    // "HKLMX" is left whole.
    if (path.size() >= prefix.size() && EqualsNoCase(std::u16string_view(path).substr(0, prefix.size()), prefix) &&
        (path.size() == prefix.size() || path[prefix.size()] == u'\\')) {
      // The argument is converted from UTF-8 first, so the prefix test compares UTF-16 text
      // without regard to letter case.
      return path.substr(prefix.size());
    }
  }
  return path;
}

// Maps the registry results this tool meets most often to short phrases. Any other code prints
// "failed", and Fail still shows the number beside it.
const char* ErrorText(RegResult r) {
  switch (r) {
    case ERROR_FILE_NOT_FOUND: return "not found";
    case ERROR_INVALID_PARAMETER: return "invalid value for its type";
    case ERROR_REGISTRY_IO_FAILED: return "the hive could not be read or written";
    case ERROR_KEY_DELETED: return "the key was deleted";
    default: return "failed";
  }
}

// Prints the failing key or value with the result's text and number on stderr and returns kFailed,
// so each subcommand can end with return Fail(...).
int Fail(const std::string& what, RegResult r) {
  std::fprintf(stderr, "bytrove-device reg: %s: %s (%d)\n", what.c_str(), ErrorText(r), static_cast<int>(r));
  return kFailed;
}

// Prints the subcommand's usage on stderr and returns kUsage, the exit status for a wrong command
// line.
int Usage(const char* sub, const char* usage) {
  std::fprintf(stderr, "usage: bytrove-device reg %s %s\n", sub, usage);
  return kUsage;
}

const char* TypeName(std::uint32_t type) {
  switch (type) {
    case REG_SZ: return "string";
    case REG_DWORD: return "dword";
    case REG_BINARY: return "binary";
    case REG_MULTI_SZ: return "multi-string";
    default: return "other";
  }
}

// byte holds a space, two hex digits and the terminator. The first byte gets no leading space, so
// {0x01, 0xFF} gives "01 ff".
std::string Hex(const std::vector<std::uint8_t>& data) {
  std::string out;
  char byte[4];
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::snprintf(byte, sizeof byte, i ? " %02x" : "%02x", data[i]);
    out += byte;
  }
  return out;
}

// The data as a person reads it: text, a number, or hex bytes.
std::string Show(std::uint32_t type, const std::vector<std::uint8_t>& data) {
  // A dword is read as a number only when it has exactly four bytes, taken little-endian: 2a 00 00
  // 00 prints 42. Any other size falls through to hex.
  if (type == REG_DWORD && data.size() == 4) {
    // data[3] is widened before the shift because shifting an int holding 0x80 or more left by 24
    // would overflow it.
    std::uint32_t v = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    return std::to_string(v);
  }
  if (type == REG_SZ || type == REG_MULTI_SZ) {
    std::u16string text;
    // Strings are read as UTF-16 little-endian pairs, and a trailing odd byte is dropped.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
      text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    }
    while (!text.empty() && text.back() == 0) text.pop_back();
    // After trailing NULs are trimmed, the remaining NULs separate strings: "a\0b\0\0" shows as
    // "a" and "b" on two lines.
    for (char16_t& c : text) {
      if (c == 0) c = u'\n';  // a multi-string shows one string per line
    }
    return WideToUtf8(text);
  }
  return Hex(data);
}

int List(const Args& args) {
  // With no argument the root key is opened, since KeyPath("") is empty.
  if (args.size() > 1) return Usage("list", "[KEY]");
  std::string name = args.empty() ? "" : args[0];
  RegKey key;
  if (RegResult r = key.Open(HKEY_LOCAL_MACHINE, KeyPath(name)); r != ERROR_SUCCESS) return Fail(name, r);
  std::u16string child;
  // Subkeys are enumerated by index until the call stops succeeding, so an error ends the loop
  // just as the end of the list does.
  for (std::uint32_t i = 0; RegEnumKeyEx(key.Get(), i, &child) == ERROR_SUCCESS; ++i) {
    std::printf("[%s]\n", WideToUtf8(child).c_str());
  }
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  // child is reused for value names, and type and data are refilled by each call.
  for (std::uint32_t i = 0; RegEnumValue(key.Get(), i, &child, &type, &data) == ERROR_SUCCESS; ++i) {
    // A value with an empty name is the key's default value.
    std::string shown = child.empty() ? "(default)" : WideToUtf8(child);
    std::printf("%s (%s) = %s\n", shown.c_str(), TypeName(type), Show(type, data).c_str());
  }
  return kOk;
}

int Get(const Args& args) {
  if (args.size() != 2) return Usage("get", "KEY NAME");
  RegKey key;
  if (RegResult r = key.Open(HKEY_LOCAL_MACHINE, KeyPath(args[0])); r != ERROR_SUCCESS) return Fail(args[0], r);
  std::u16string name = Utf8ToWide(args[1]);
  std::uint32_t type = 0, size = 0;
  // The first query passes no buffer, to learn the value's type and size. The second reads into a
  // buffer of that size.
  if (RegResult r = RegQueryValueEx(key.Get(), name, &type, nullptr, &size); r != ERROR_SUCCESS) {
    return Fail(args[0] + "\\" + args[1], r);
  }
  std::vector<std::uint8_t> data(size);
  if (RegResult r = RegQueryValueEx(key.Get(), name, &type, data.data(), &size); r != ERROR_SUCCESS) {
    return Fail(args[0] + "\\" + args[1], r);
  }
  // Only the byte count the second query reports is kept.
  data.resize(size);
  std::printf("%s\n", Show(type, data).c_str());
  return kOk;
}

bool ParseNumber(const std::string& text, std::uint32_t& out) {
  // strtoull would accept a minus sign and wrap the value, so negatives are refused up front.
  if (text.empty() || text[0] == '-') return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix choose: "42", "0x2a" and "052" all give 42.
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);  // decimal, 0x hex or 0 octal
  // Trailing text, an out-of-range result or anything above 32 bits fails, so "12abc" and
  // "0x100000000" are rejected.
  if (errno || *end || v > 0xFFFFFFFFull) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

bool ParseHex(const std::string& text, std::vector<std::uint8_t>& out) {
  std::string digits;
  for (char c : text) {
    // Spaces, colons and dashes only separate bytes and are dropped before parsing.
    if (c != ' ' && c != ':' && c != '-') digits += c;
  }
  // An odd digit count cannot form whole bytes.
  if (digits.size() % 2) return false;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    char pair[3] = {digits[i], digits[i + 1], 0};
    char* end = nullptr;
    long v = std::strtol(pair, &end, 16);
    // A pair with a non-hex character leaves end short of the terminator and fails. Bytes are
    // appended to out, which is not cleared first.
    if (*end) return false;
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return true;
}

int Set(const Args& args) {
  const char* usage = "KEY NAME dword|string|binary DATA";
  if (args.size() != 4) return Usage("set", usage);
  // The data is checked before anything is created.
  const std::string& kind = args[2];
  std::uint32_t type = 0;
  std::vector<std::uint8_t> bytes;
  if (kind == "dword") {
    std::uint32_t v = 0;
    if (!ParseNumber(args[3], v)) return Usage("set", usage);
    type = REG_DWORD;
    // Stored little-endian: 0x12345678 becomes 78 56 34 12, the order Show reads back.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  } else if (kind == "string") {
    type = REG_SZ;
    // Each UTF-16 unit is written low byte first.
    for (char16_t c : Utf8ToWide(args[3])) {
      bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // Two zero bytes end the string, so "ab" is stored as 61 00 62 00 00 00.
    bytes.insert(bytes.end(), {0, 0});
  } else if (kind == "binary") {
    type = REG_BINARY;
    if (!ParseHex(args[3], bytes)) return Usage("set", usage);
  } else {
    return Usage("set", usage);
  }
  RegKey key;
  // Create opens the key or makes it. Because DATA was parsed before this, a bad DATA never leaves
  // a new empty key behind.
  if (RegResult r = key.Create(HKEY_LOCAL_MACHINE, KeyPath(args[0])); r != ERROR_SUCCESS) return Fail(args[0], r);
  RegResult r = RegSetValueEx(key.Get(), Utf8ToWide(args[1]), type, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return r == ERROR_SUCCESS ? kOk : Fail(args[0] + "\\" + args[1], r);
}

int Delete(const Args& args) {
  if (args.empty() || args.size() > 2) return Usage("delete", "KEY [NAME]");
  // With a NAME only that value goes; the key is opened first and left in place.
  if (args.size() == 2) {
    RegKey key;
    if (RegResult r = key.Open(HKEY_LOCAL_MACHINE, KeyPath(args[0])); r != ERROR_SUCCESS) return Fail(args[0], r);
    RegResult r = RegDeleteValue(key.Get(), Utf8ToWide(args[1]));
    return r == ERROR_SUCCESS ? kOk : Fail(args[0] + "\\" + args[1], r);
  }
  // Without a NAME the key itself is deleted, by its path under HKEY_LOCAL_MACHINE.
  RegResult r = RegDeleteKey(HKEY_LOCAL_MACHINE, KeyPath(args[0]));
  return r == ERROR_SUCCESS ? kOk : Fail(args[0], r);
}

// Each entry pairs a subcommand name with its usage, help text and handler. Main matches the
// command-line words against the names.
const Subcommand kSubcommands[] = {
    {"list", "[KEY]",
     "Lists the subkeys ([Name]) and values (Name (type) = data) of KEY, the root when omitted.\n"
     "KEY is \\-separated, with or without a leading HKLM\\; names ignore letter case.",
     List},
    {"get", "KEY NAME",
     "Prints one value: strings as text, dwords in decimal, other types as hex bytes.\n"
     "An empty NAME (\"\") is the key's default value.",
     Get},
    {"set", "KEY NAME dword|string|binary DATA",
     "Sets a value, creating KEY when needed. dword takes decimal or 0x hex;\n"
     "binary takes hex bytes (\"01 ff 00\" or \"01ff00\").",
     Set},
    {"delete", "KEY [NAME]", "Deletes the value NAME of KEY, or, without NAME, KEY with everything below it.", Delete},
};

}  // namespace

// The group is built once, on the first call, and the same reference is returned after that.
const CommandGroup& RegCommands() {
  static const CommandGroup group{"reg", "the registry (HKEY_LOCAL_MACHINE) in the device root's hive", kSubcommands,
                                  std::size(kSubcommands)};
  return group;
}

}  // namespace plat::tool
