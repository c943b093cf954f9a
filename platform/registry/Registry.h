// The device's registry: HKEY_LOCAL_MACHINE only, in the phone's shape.
//
// Calls read like the phone's: open or create a key below an open one, get
// a handle, query and set values on it, close it. Names of keys and values
// are compared ignoring ASCII letter case and keep the case they were
// created with. Results are the phone's error codes.
//
//   plat::HKEY key = 0;
//   if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr", &key) == plat::ERROR_SUCCESS) {
//     std::uint32_t count = 0;
//     plat::RegQueryInfoKey(key, &count, nullptr);
//     ...
//     plat::RegCloseKey(key);
//   }
//
// Storage: one hive file, "registry.hive" in the device root, shared by every
// process. Each call takes an exclusive lock ("registry.lock" beside it),
// rereads the hive when another process has changed it, and a call that
// changes something writes the whole hive to a temporary file and renames
// it over the old one, so readers never see half a hive and concurrent
// writers never lose each other's changes. A hive that cannot be read is
// renamed aside ("registry.hive.damaged-<time>"), reported in one line on
// stderr, and the registry starts empty. The first use seeds
// "System\Explorer\Shell Folders" "StartUp" = "\Windows\StartUp" (and
// creates that folder) and the key "SOFTWARE\Microsoft\Today\Items".
//
// A handle names a key by its path; it stays valid while the key exists.
// Access rights are not modelled: a key opened for reading can be written.
// Handles are process-wide and not inherited meaningfully across fork
// (they are plain numbers; the child may use them, they name the same keys).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

using HKEY = std::uintptr_t;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

using RegResult = std::int32_t;
inline constexpr RegResult ERROR_SUCCESS = 0;
inline constexpr RegResult ERROR_FILE_NOT_FOUND = 2;     // no such key or value
inline constexpr RegResult ERROR_INVALID_HANDLE = 6;     // unknown or closed handle
inline constexpr RegResult ERROR_INVALID_PARAMETER = 87;
inline constexpr RegResult ERROR_MORE_DATA = 234;        // buffer too small; size holds the need
inline constexpr RegResult ERROR_NO_MORE_ITEMS = 259;    // enumeration index past the end
inline constexpr RegResult ERROR_REGISTRY_IO_FAILED = 1016;  // the hive could not be written
inline constexpr RegResult ERROR_KEY_DELETED = 1018;     // the handle's key was deleted

// Value types.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;         // UTF-16 text with its terminating zero
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;      // 4 bytes, little-endian
inline constexpr std::uint32_t REG_MULTI_SZ = 7;

// Key paths are "\"-separated and relative to `parent` ("Comm\ConnMgr");
// an empty path opens a new handle on `parent` itself. `created`, when
// given, tells whether the key was new.
RegResult RegOpenKeyEx(HKEY parent, std::u16string_view subKey, HKEY* result);
RegResult RegCreateKeyEx(HKEY parent, std::u16string_view subKey, HKEY* result, bool* created = nullptr);
RegResult RegCloseKey(HKEY key);

// Counts of direct subkeys and of values; either pointer may be null.
RegResult RegQueryInfoKey(HKEY key, std::uint32_t* subKeys, std::uint32_t* values);

// The index-th direct subkey or value, in order of name ignoring case; the
// order is the same in every process. ERROR_NO_MORE_ITEMS past the end.
RegResult RegEnumKeyEx(HKEY key, std::uint32_t index, std::u16string* name);
RegResult RegEnumValue(HKEY key, std::uint32_t index, std::u16string* name, std::uint32_t* type,
                       std::vector<std::uint8_t>* data);

// Sizes are in bytes; for REG_SZ they include the terminating zero. With
// data null, *size receives the size needed and the result is success. With
// a buffer smaller than the value, nothing is copied, *size receives the
// size needed and the result is ERROR_MORE_DATA. An empty name is the key's
// default value.
RegResult RegQueryValueEx(HKEY key, std::u16string_view name, std::uint32_t* type, void* data,
                          std::uint32_t* size);
// A REG_SZ value is always stored with its terminating zero: one is added
// when the data lacks it. A REG_DWORD must be 4 bytes.
RegResult RegSetValueEx(HKEY key, std::u16string_view name, std::uint32_t type, const void* data,
                        std::uint32_t size);
RegResult RegDeleteValue(HKEY key, std::u16string_view name);
// Deletes `subKey` below `parent` with everything under it. The root itself
// cannot be deleted.
RegResult RegDeleteKey(HKEY parent, std::u16string_view subKey);

// Conveniences over the calls above.
RegResult RegQueryDword(HKEY key, std::u16string_view name, std::uint32_t* value);  // REG_DWORD only
RegResult RegSetDword(HKEY key, std::u16string_view name, std::uint32_t value);
// Text of a REG_SZ value up to its first zero.
RegResult RegQueryString(HKEY key, std::u16string_view name, std::u16string* value);
RegResult RegSetString(HKEY key, std::u16string_view name, std::u16string_view value);

// Closes its handle when it goes out of scope.
class RegKey {
 public:
  RegKey() = default;
  ~RegKey() { Close(); }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  RegResult Open(HKEY parent, std::u16string_view subKey) { Close(); return RegOpenKeyEx(parent, subKey, &key_); }
  RegResult Create(HKEY parent, std::u16string_view subKey) { Close(); return RegCreateKeyEx(parent, subKey, &key_); }
  void Close() {
    if (key_) RegCloseKey(key_);
    key_ = 0;
  }
  HKEY Get() const { return key_; }
  explicit operator bool() const { return key_ != 0; }

 private:
  HKEY key_ = 0;
};

// Tests: forget the cached hive and every open handle.
void ResetRegistryForTest();

}  // namespace plat
