/*
 * Writes and reads the Connection Manager's registry entries under HKEY_LOCAL_MACHINE: connection
 * keys below the provider key, destination keys with their DestId, and the backend choice. Writes
 * go through Create and reads through Open, so a read never makes a key.
 */
#include "platform/net/NetBackendRegistry.h"

#include "platform/net/NetBackend.h"
#include "platform/registry/Registry.h"

namespace plat {

const char16_t kNetProviderKey[] = u"Comm\\ConnMgr\\Providers\\{5B1F2E70-93C4-4D6A-A2E8-7F0C3B9D1E42}\\Device";

namespace {

constexpr char16_t kDestinations[] = u"Comm\\ConnMgr\\Destinations";
constexpr char16_t kNetworkKey[] = u"System\\Network";

// The destination's "DestId", created when the destination is missing.
bool DestinationId(std::u16string_view destination, std::u16string& id) {
  RegKey key;
  std::u16string path = std::u16string(kDestinations) + u"\\" + std::u16string(destination);
  if (key.Create(HKEY_LOCAL_MACHINE, path) != ERROR_SUCCESS) return false;
  // A non-empty DestId already there wins; an empty one is replaced just like a missing one.
  if (RegQueryString(key.Get(), u"DestId", &id) == ERROR_SUCCESS && !id.empty()) return true;
  // The "destination:" prefix keeps this GUID apart from that of a connection with the same name.
  // Every process computes the same text.
  id = GuidToText(NetGuidFromName(u"destination:" + std::u16string(destination)));
  return RegSetString(key.Get(), u"DestId", id) == ERROR_SUCCESS;
}

bool SetUnlessPresent(HKEY key, std::u16string_view name, std::u16string_view value, bool overwrite) {
  std::u16string old;
  // Any readable string counts as present, even an empty one, so it is kept when overwrite is
  // false.
  if (!overwrite && RegQueryString(key, name, &old) == ERROR_SUCCESS) return true;
  return RegSetString(key, name, value) == ERROR_SUCCESS;
}

}  // namespace

bool NetRegisterConnection(std::u16string_view name, const Guid& guid, std::u16string_view destination,
                           bool overwrite) {
  std::u16string destId;
  // The destination is resolved before the connection key is touched, so a failure there writes
  // nothing under the provider.
  if (!destination.empty() && !DestinationId(destination, destId)) return false;
  RegKey key;
  std::u16string path = std::u16string(kNetProviderKey) + u"\\Connections\\" + std::u16string(name);
  if (key.Create(HKEY_LOCAL_MACHINE, path) != ERROR_SUCCESS) return false;
  if (!SetUnlessPresent(key.Get(), u"ConnectionGUID", GuidToText(guid), overwrite)) return false;
  // With no destination, the result rests on ConnectionGUID alone.
  return destId.empty() || SetUnlessPresent(key.Get(), u"DestId", destId, overwrite);
}

std::u16string NetConnectionValue(std::u16string_view name, std::u16string_view value) {
  RegKey key;
  std::u16string path = std::u16string(kNetProviderKey) + u"\\Connections\\" + std::u16string(name);
  std::u16string text;
  if (key.Open(HKEY_LOCAL_MACHINE, path) != ERROR_SUCCESS) return text;
  // A missing key, a missing value and an empty value all give empty text.
  if (RegQueryString(key.Get(), value, &text) != ERROR_SUCCESS) text.clear();
  return text;
}

std::u16string NetReadBackendSetting() {
  RegKey key;
  std::u16string text;
  if (key.Open(HKEY_LOCAL_MACHINE, kNetworkKey) != ERROR_SUCCESS) return text;
  // An empty result makes KindFromSetting choose the host backend.
  if (RegQueryString(key.Get(), u"Backend", &text) != ERROR_SUCCESS) text.clear();
  return text;
}

bool NetWriteBackendSetting(std::u16string_view value) {
  RegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, kNetworkKey) != ERROR_SUCCESS) return false;
  return RegSetString(key.Get(), u"Backend", value) == ERROR_SUCCESS;
}

}  // namespace plat
