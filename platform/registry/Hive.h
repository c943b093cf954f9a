// The registry's tree in memory and its text form in the hive file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct HiveValue {
  std::u16string name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

// Subkeys and values are kept sorted by name ignoring case, which is the
// enumeration order every process sees.
struct HiveKey {
  std::u16string name;
  std::vector<HiveValue> values;
  std::vector<HiveKey> subkeys;

  HiveKey* FindSubkey(std::u16string_view childName);
  HiveKey* AddSubkey(std::u16string_view childName);  // the existing one when present
  bool RemoveSubkey(std::u16string_view childName);
  HiveValue* FindValue(std::u16string_view valueName);
  void SetValue(std::u16string_view valueName, std::uint32_t type, std::vector<std::uint8_t> data);
  bool RemoveValue(std::u16string_view valueName);
};

// The key at `path` below `root`, or null.
HiveKey* FindKey(HiveKey& root, const std::vector<std::u16string>& path);

// Text form: a header line, one "k" line per key (full path), one "v" line
// per value after its key, and an "end" line, so that a cut-off file is
// seen as damaged. Names are UTF-8 with spaces, controls, '%' and '\'
// written as %XX; data is hex.
std::string SerializeHive(const HiveKey& root);
// False (with a reason) when the text is not a whole hive.
bool ParseHive(std::string_view text, HiveKey& root, std::string& reason);

}  // namespace plat
