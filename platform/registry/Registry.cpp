/*
 * Implements the phone-style registry calls on top of the shared hive. A handle is a number mapped
 * to the list of key names from the root, so every call first takes g_lock, then runs inside
 * WithHive, and looks up its key again from the freshly read root. Because of that lookup, a key
 * deleted by any process makes its handles return ERROR_KEY_DELETED. Only calls that set *changed
 * cause the hive to be written. OpenOrCreate records the names as they are stored, not as the
 * caller spelled them.
 */
#include "platform/registry/Registry.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/registry/HiveStore.h"

namespace plat {
namespace {

// One lock for the handle table and the cached tree.
std::mutex g_lock;
// Maps each open handle to its key's path from the root. HKEY_LOCAL_MACHINE is never stored here;
// it stands for the empty path.
std::map<HKEY, std::vector<std::u16string>> g_handles;
// Handles come from this counter, which is only ever incremented, so a closed handle's number is
// not handed out again; ResetRegistryForTest does not rewind it either.
HKEY g_nextHandle = 0x100;

using Path = std::vector<std::u16string>;

// "\"-separated components; empty ones (a leading "\", doubled separators)
// are skipped.
Path SplitKeyPath(std::u16string_view text) {
  Path parts;
  std::u16string current;
  for (char16_t c : text) {
    if (c == u'\\') {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

bool HandlePath(HKEY key, Path& path) {
  if (key == HKEY_LOCAL_MACHINE) {
    path.clear();
    return true;
  }
  auto it = g_handles.find(key);
  if (it == g_handles.end()) return false;
  path = it->second;
  return true;
}

// Runs `work` on the key of an open handle, under both locks.
template <typename Work>
RegResult OnKey(HKEY key, Work work) {
  // g_lock is held across WithHive, which gives WithHive the per-process serialisation it requires
  // and also guards g_handles.
  std::lock_guard<std::mutex> hold(g_lock);
  Path path;
  if (!HandlePath(key, path)) return ERROR_INVALID_HANDLE;
  return WithHive([&](HiveKey& root, bool* changed) -> RegResult {
    // The path is resolved against the tree read under the file lock, so changes made by other
    // processes are seen.
    HiveKey* found = FindKey(root, path);
    if (!found) return ERROR_KEY_DELETED;
    return work(*found, changed);
  });
}

HKEY NewHandle(Path path) {
  HKEY handle = g_nextHandle++;
  g_handles.emplace(handle, std::move(path));
  return handle;
}

RegResult OpenOrCreate(HKEY parent, std::u16string_view subKey, HKEY* result, bool create, bool* created) {
  // *result is cleared first, so it is still 0 after any failure.
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::lock_guard<std::mutex> hold(g_lock);
  Path path;
  if (!HandlePath(parent, path)) return ERROR_INVALID_HANDLE;
  Path rest = SplitKeyPath(subKey);
  Path full;
  RegResult r = WithHive([&](HiveKey& root, bool* changed) -> RegResult {
    HiveKey* key = FindKey(root, path);
    if (!key) return ERROR_KEY_DELETED;
    full = path;
    bool fresh = false;
    for (const std::u16string& part : rest) {
      HiveKey* child = key->FindSubkey(part);
      if (!child) {
        // Opening stops at the first missing component. Creating adds the rest, and *changed is
        // set only when a key was actually added, so opening existing keys never rewrites the
        // hive.
        if (!create) return ERROR_FILE_NOT_FOUND;
        child = key->AddSubkey(part);
        fresh = *changed = true;
      }
      // The stored name is recorded: opening "comm\connmgr" on a key stored as "Comm\ConnMgr"
      // records the stored spelling.
      full.push_back(child->name);
      key = child;
    }
    if (created) *created = fresh;
    return ERROR_SUCCESS;
  });
  // The handle is allocated only on success. An empty subKey gives a second handle on the parent's
  // own path.
  if (r == ERROR_SUCCESS) *result = NewHandle(std::move(full));
  return r;
}

}  // namespace

RegResult RegOpenKeyEx(HKEY parent, std::u16string_view subKey, HKEY* result) {
  return OpenOrCreate(parent, subKey, result, false, nullptr);
}

RegResult RegCreateKeyEx(HKEY parent, std::u16string_view subKey, HKEY* result, bool* created) {
  return OpenOrCreate(parent, subKey, result, true, created);
}

RegResult RegCloseKey(HKEY key) {
  std::lock_guard<std::mutex> hold(g_lock);
  // Closing the root always succeeds; closing the same handle twice returns ERROR_INVALID_HANDLE
  // the second time.
  if (key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  return g_handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

RegResult RegQueryInfoKey(HKEY key, std::uint32_t* subKeys, std::uint32_t* values) {
  return OnKey(key, [&](HiveKey& k, bool*) {
    if (subKeys) *subKeys = static_cast<std::uint32_t>(k.subkeys.size());
    if (values) *values = static_cast<std::uint32_t>(k.values.size());
    return ERROR_SUCCESS;
  });
}

RegResult RegEnumKeyEx(HKEY key, std::uint32_t index, std::u16string* name) {
  if (!name) return ERROR_INVALID_PARAMETER;
  return OnKey(key, [&](HiveKey& k, bool*) {
    // The index goes straight into the sorted vector, which is why the enumeration order is the
    // ignore-case name order.
    if (index >= k.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    *name = k.subkeys[index].name;
    return ERROR_SUCCESS;
  });
}

RegResult RegEnumValue(HKEY key, std::uint32_t index, std::u16string* name, std::uint32_t* type,
                       std::vector<std::uint8_t>* data) {
  return OnKey(key, [&](HiveKey& k, bool*) {
    if (index >= k.values.size()) return ERROR_NO_MORE_ITEMS;
    const HiveValue& v = k.values[index];
    if (name) *name = v.name;
    if (type) *type = v.type;
    if (data) *data = v.data;
    return ERROR_SUCCESS;
  });
}

RegResult RegQueryValueEx(HKEY key, std::u16string_view name, std::uint32_t* type, void* data,
                          std::uint32_t* size) {
  // A buffer without a size is rejected; a size without a buffer just asks for the size needed.
  if (data && !size) return ERROR_INVALID_PARAMETER;
  return OnKey(key, [&](HiveKey& k, bool*) {
    const HiveValue* v = k.FindValue(name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    auto need = static_cast<std::uint32_t>(v->data.size());
    // For example, a 6-byte value with *size of 4 sets *size to 6, copies nothing and returns
    // ERROR_MORE_DATA.
    if (data && *size < need) {
      *size = need;
      return ERROR_MORE_DATA;
    }
    if (data && need) std::memcpy(data, v->data.data(), need);
    if (size) *size = need;
    return ERROR_SUCCESS;
  });
}

RegResult RegSetValueEx(HKEY key, std::u16string_view name, std::uint32_t type, const void* data,
                        std::uint32_t size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  if (type == REG_DWORD && size != 4) return ERROR_INVALID_PARAMETER;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // The data is copied before any lock is taken, so the caller's buffer is not read under the hive
  // lock.
  std::vector<std::uint8_t> stored(bytes, bytes + size);
  if (type == REG_SZ) {
    // Readers rely on the terminating zero; a string written without one
    // (or with an odd byte count) gets one.
    if (stored.size() % 2) stored.pop_back();
    // For example, the bytes 41 00 42 lose the odd 42, and then 00 00 is appended, giving four
    // bytes. Data already ending in 00 00 is left as it is.
    std::size_t n = stored.size();
    if (n < 2 || stored[n - 1] != 0 || stored[n - 2] != 0) stored.insert(stored.end(), {0, 0});
  }
  return OnKey(key, [&](HiveKey& k, bool* changed) {
    // *changed is set even when the new data equals the old, so every set rewrites the hive.
    k.SetValue(name, type, std::move(stored));
    *changed = true;
    return ERROR_SUCCESS;
  });
}

RegResult RegDeleteValue(HKEY key, std::u16string_view name) {
  return OnKey(key, [&](HiveKey& k, bool* changed) {
    if (!k.RemoveValue(name)) return ERROR_FILE_NOT_FOUND;
    *changed = true;
    return ERROR_SUCCESS;
  });
}

RegResult RegDeleteKey(HKEY parent, std::u16string_view subKey) {
  Path rest = SplitKeyPath(subKey);
  // A subKey that is empty or made only of separators is rejected, so neither the root nor a
  // handle's own key can be deleted this way.
  if (rest.empty()) return ERROR_INVALID_PARAMETER;
  std::u16string last = rest.back();
  rest.pop_back();
  return OnKey(parent, [&](HiveKey& k, bool* changed) {
    // With a single-component subKey, rest is empty and the holder is the handle's own key.
    HiveKey* holder = FindKey(k, rest);
    // Removing the entry drops the whole subtree. Handles opened below it remain in g_handles but
    // now get ERROR_KEY_DELETED.
    if (!holder || !holder->RemoveSubkey(last)) return ERROR_FILE_NOT_FOUND;
    *changed = true;
    return ERROR_SUCCESS;
  });
}

RegResult RegQueryDword(HKEY key, std::u16string_view name, std::uint32_t* value) {
  if (!value) return ERROR_INVALID_PARAMETER;
  // The 4-byte buffer means a longer value comes back as ERROR_MORE_DATA, which is mapped to
  // ERROR_INVALID_PARAMETER just like a wrong type or a shorter value.
  std::uint32_t type = 0, size = 4, data = 0;
  RegResult r = RegQueryValueEx(key, name, &type, &data, &size);
  if (r == ERROR_MORE_DATA || (r == ERROR_SUCCESS && (type != REG_DWORD || size != 4))) {
    return ERROR_INVALID_PARAMETER;
  }
  // On any failure, including a missing value, *value is left untouched.
  if (r == ERROR_SUCCESS) *value = data;
  return r;
}

RegResult RegSetDword(HKEY key, std::u16string_view name, std::uint32_t value) {
  return RegSetValueEx(key, name, REG_DWORD, &value, 4);
}

RegResult RegQueryString(HKEY key, std::u16string_view name, std::u16string* value) {
  if (!value) return ERROR_INVALID_PARAMETER;
  return OnKey(key, [&](HiveKey& k, bool*) {
    const HiveValue* v = k.FindValue(name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (v->type != REG_SZ) return ERROR_INVALID_PARAMETER;
    value->clear();
    // Each character is read from two bytes, low byte first, up to the first zero; an odd trailing
    // byte is ignored.
    for (std::size_t i = 0; i + 1 < v->data.size(); i += 2) {
      char16_t c = static_cast<char16_t>(v->data[i] | (v->data[i + 1] << 8));
      if (c == 0) break;
      value->push_back(c);
    }
    return ERROR_SUCCESS;
  });
}

RegResult RegSetString(HKEY key, std::u16string_view name, std::u16string_view value) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size() * 2 + 2);
  for (char16_t c : value) {
    // The low byte goes first, matching how RegQueryString reads it back.
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  // With the terminator already in place, RegSetValueEx adds nothing more.
  bytes.insert(bytes.end(), {0, 0});
  return RegSetValueEx(key, name, REG_SZ, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void ResetRegistryForTest() {
  std::lock_guard<std::mutex> hold(g_lock);
  // Open handles and the cached tree are dropped, but g_nextHandle keeps counting.
  g_handles.clear();
  ForgetHiveCache();
}

}  // namespace plat
