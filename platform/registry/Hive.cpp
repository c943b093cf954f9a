/*
 * Holds the registry tree in memory and converts it to and from its text form. Each key keeps its
 * values and subkeys in vectors sorted by name, ignoring case, and finds names by binary search,
 * so lookups and inserts rely on that order. SerializeHive writes a header, then a "k" line for
 * each key depth-first with its "v" lines right after it, then "end". ParseHive rebuilds the tree
 * from nothing, creating keys along each "k" path and attaching each "v" line to the key named by
 * the most recent "k" line.
 */
#include "platform/registry/Hive.h"

#include <algorithm>

#include "platform/base/Text.h"

namespace plat {
namespace {

constexpr std::string_view kHeader = "bytrove-hive 1";

template <typename T>
auto LowerBound(std::vector<T>& items, std::u16string_view name) {
  // std::lower_bound needs the vector already sorted by CompareNoCase; AddSubkey and SetValue
  // insert at exactly this position, which keeps it sorted.
  return std::lower_bound(items.begin(), items.end(), name,
                          [](const T& item, std::u16string_view n) { return CompareNoCase(item.name, n) < 0; });
}

template <typename T>
T* FindByName(std::vector<T>& items, std::u16string_view name) {
  auto it = LowerBound(items, name);
  // The returned pointer points into the vector, so any later insert into or erase from that same
  // vector can invalidate it.
  return it != items.end() && EqualsNoCase(it->name, name) ? &*it : nullptr;
}

template <typename T>
bool RemoveByName(std::vector<T>& items, std::u16string_view name) {
  auto it = LowerBound(items, name);
  if (it == items.end() || !EqualsNoCase(it->name, name)) return false;
  items.erase(it);
  return true;
}

const char kHex[] = "0123456789abcdef";

void AppendEscaped(std::string& out, std::u16string_view name) {
  for (unsigned char c : WideToUtf8(name)) {
    // The escaping works on the UTF-8 bytes: space becomes "%20" (0x20 >> 4 = 2, 0x20 & 15 = 0)
    // and '\' becomes "%5c". As a result, written names never contain the spaces that separate
    // fields or the backslashes that separate path parts.
    if (c <= 0x20 || c == 0x7f || c == '%' || c == '\\') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view text, std::u16string& out) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    // Two characters must follow the '%': in "a%4" (size 3, i = 1), 3 >= 3 rejects it, while
    // "a%41" passes.
    if (i + 2 >= text.size()) return false;
    int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    // Upper-case hex digits are accepted here too, although the writer only emits lower case.
    bytes += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  out = Utf8ToWide(bytes);
  return true;
}

void WriteKey(std::string& out, const HiveKey& key, const std::string& path) {
  // The root is passed an empty path, so its line is just "k =".
  out += "k =";
  out += path;
  out += '\n';
  for (const HiveValue& v : key.values) {
    // A value line reads "v <type> =<escaped name> x<hex bytes>". Empty data gives a bare "x", and
    // the unnamed default value gives a bare "=".
    out += "v " + std::to_string(v.type) + " =";
    AppendEscaped(out, v.name);
    out += " x";
    for (std::uint8_t b : v.data) {
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
    out += '\n';
  }
  // Children are written after all of this key's values, so every "v" line comes before the next
  // "k" line and the parser attaches it to the right key.
  for (const HiveKey& child : key.subkeys) {
    std::string childPath = path;
    if (!childPath.empty()) childPath += '\\';
    AppendEscaped(childPath, child.name);
    WriteKey(out, child, childPath);
  }
}

std::vector<std::string_view> SplitSpaces(std::string_view line) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t space = line.find(' ', start);
    // When no space is found, space - start is huge but substr clamps it to the rest of the line.
    // Doubled spaces yield empty parts, and an empty line still yields one part, so parts[0]
    // always exists.
    parts.push_back(line.substr(start, space - start));
    if (space == std::string_view::npos) return parts;
    start = space + 1;
  }
}

}  // namespace

HiveKey* HiveKey::FindSubkey(std::u16string_view childName) { return FindByName(subkeys, childName); }

HiveKey* HiveKey::AddSubkey(std::u16string_view childName) {
  auto it = LowerBound(subkeys, childName);
  if (it != subkeys.end() && EqualsNoCase(it->name, childName)) return &*it;
  HiveKey fresh;
  fresh.name = childName;
  // Inserting at the lower bound keeps the order, but it may move the vector's storage and so
  // invalidate pointers to sibling keys.
  return &*subkeys.insert(it, std::move(fresh));
}

bool HiveKey::RemoveSubkey(std::u16string_view childName) { return RemoveByName(subkeys, childName); }

HiveValue* HiveKey::FindValue(std::u16string_view valueName) { return FindByName(values, valueName); }

// An existing value keeps the case its name was stored with; only its type and data are replaced.
void HiveKey::SetValue(std::u16string_view valueName, std::uint32_t type, std::vector<std::uint8_t> data) {
  auto it = LowerBound(values, valueName);
  if (it == values.end() || !EqualsNoCase(it->name, valueName)) {
    HiveValue fresh;
    fresh.name = valueName;
    it = values.insert(it, std::move(fresh));
  }
  it->type = type;
  it->data = std::move(data);
}

bool HiveKey::RemoveValue(std::u16string_view valueName) { return RemoveByName(values, valueName); }

// An empty path returns the root itself, and each component is matched ignoring case.
HiveKey* FindKey(HiveKey& root, const std::vector<std::u16string>& path) {
  HiveKey* key = &root;
  for (const std::u16string& part : path) {
    key = key->FindSubkey(part);
    if (!key) return nullptr;
  }
  return key;
}

std::string SerializeHive(const HiveKey& root) {
  std::string out(kHeader);
  out += '\n';
  WriteKey(out, root, "");
  out += "end\n";
  return out;
}

bool ParseHive(std::string_view text, HiveKey& root, std::string& reason) {
  // The root is cleared first, so when parsing fails it is left holding whatever part of the tree
  // was read before the failure.
  root = HiveKey();
  HiveKey* current = nullptr;
  bool header = false;
  std::size_t lineNo = 0;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    // The last line must end with '\n'; text that stops mid-line is taken as cut off.
    if (nl == std::string_view::npos) {
      reason = "the last line is cut off";
      return false;
    }
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    ++lineNo;
    auto fail = [&](const char* what) {
      reason = std::string(what) + " on line " + std::to_string(lineNo);
      return false;
    };
    if (!header) {
      if (line != kHeader) return fail("unknown header");
      header = true;
      continue;
    }
    if (line == "end") {
      if (!text.empty()) return fail("text after the end");
      return true;
    }
    std::vector<std::string_view> parts = SplitSpaces(line);
    // A repeated "k" line reopens the existing key, because AddSubkey returns it, so the two keys'
    // values merge.
    if (parts[0] == "k" && parts.size() == 2 && parts[1].starts_with('=')) {
      current = &root;
      std::string_view path = parts[1].substr(1);
      while (!path.empty()) {
        std::size_t sep = path.find('\\');
        std::u16string name;
        // An empty component, from a leading '\' or a doubled one, is rejected rather than
        // skipped.
        if (!Unescape(path.substr(0, sep), name) || name.empty()) return fail("bad key name");
        current = current->AddSubkey(name);
        path = sep == std::string_view::npos ? std::string_view() : path.substr(sep + 1);
        // A trailing '\' leaves an empty remainder and is rejected as well.
        if (sep != std::string_view::npos && path.empty()) return fail("bad key name");
      }
    } else if (parts[0] == "v" && parts.size() == 4 && current && parts[2].starts_with('=') &&
               parts[3].starts_with('x') && parts[3].size() % 2 == 1) {
      // A "v" line before any "k" line fails because current is still null. The odd length of the
      // data field is the 'x' plus whole byte pairs.
      std::uint32_t type = 0;
      // The type must be one to ten plain decimal digits, with no sign.
      if (parts[1].empty() || parts[1].size() > 10) return fail("bad value type");
      for (char c : parts[1]) {
        if (c < '0' || c > '9') return fail("bad value type");
        type = type * 10 + static_cast<std::uint32_t>(c - '0');
      }
      std::u16string name;
      if (!Unescape(parts[2].substr(1), name)) return fail("bad value name");
      std::vector<std::uint8_t> data;
      // The loop reads pairs starting after the 'x': "x0aff" (size 5) yields 0x0a, then 0xff.
      for (std::size_t i = 1; i + 1 < parts[3].size(); i += 2) {
        int hi = HexDigit(parts[3][i]), lo = HexDigit(parts[3][i + 1]);
        if (hi < 0 || lo < 0) return fail("bad value data");
        data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
      }
      // If a value name appears twice under one key, the later line replaces the earlier one.
      current->SetValue(name, type, std::move(data));
    } else {
      return fail("unreadable line");
    }
  }
  // Running out of text before the "end" line is a failure either way; the reason only records
  // whether the header was ever seen.
  reason = header ? "no end line" : "empty file";
  return false;
}

}  // namespace plat
