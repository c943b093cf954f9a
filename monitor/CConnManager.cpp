/*
 * Reads the Connection Manager's registry settings and dials connections through them. The
 * constructor opens the first root that exists, searches its "Providers" subtree depth first, and
 * keeps the key that holds "Connections" in provider_, the only state, which the destructor
 * closes. The enumeration and value reads reopen "Connections" or "Connections\<name>" under
 * provider_ on each call and fail when it is unset. IsInDestination compares a connection's
 * "DestId" bytes with each destination's, and Connect turns the "ConnectionGUID" text into a GUID
 * with ParseGuid before dialling.
 */
#include "monitor/CConnManager.h"

#include <cstring>
#include <string>

#include "platform/base/Format.h"
#include "platform/base/Text.h"

namespace {

constexpr const char16_t* kRoots[] = {u"Comm\\ConnMgr", u"Software\\Microsoft\\ConnMgr"};
constexpr const char16_t* kDestinations[] = {u"Comm\\ConnMgr\\Destinations",
                                              u"Software\\Microsoft\\ConnMgr\\Destinations"};
constexpr std::size_t kMaxProviderName = 510;
constexpr std::size_t kMaxDestinationName = 1024;
constexpr std::uint32_t kMaxValueBytes = 100;
constexpr std::uint32_t kDialTimeoutMs = 30000;

// Depth first: the first key in enumeration order that has a subkey named
// "Connections". Unreadable or unopenable subkeys are skipped.
plat::HKEY FindProvider(plat::HKEY key) {
  std::uint32_t count = 0;
  if (plat::RegQueryInfoKey(key, &count, nullptr) != plat::ERROR_SUCCESS) return 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::u16string name;
    if (plat::RegEnumKeyEx(key, i, &name) != plat::ERROR_SUCCESS || name.size() > kMaxProviderName) continue;
    if (plat::EqualsNoCase(name, u"Connections")) {
      plat::HKEY found = 0;
      // The provider is this key itself, opened again under an empty subkey name so that the
      // caller can close its own handle at 103 while the returned one stays open.
      return plat::RegOpenKeyEx(key, u"", &found) == plat::ERROR_SUCCESS ? found : 0;
    }
    plat::HKEY sub = 0;
    if (plat::RegOpenKeyEx(key, name, &sub) != plat::ERROR_SUCCESS) continue;
    plat::HKEY found = FindProvider(sub);
    // The subkey is closed whether or not a provider was found below it, since a found provider is
    // a separate handle.
    plat::RegCloseKey(sub);
    if (found) return found;
  }
  return 0;
}

// Paths are tried in order under HKEY_LOCAL_MACHINE and the first that opens wins; count must not
// exceed the array's length.
bool OpenFirst(const char16_t* const* paths, std::size_t count, plat::HKEY* key) {
  for (std::size_t i = 0; i < count; ++i)
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, paths[i], key) == plat::ERROR_SUCCESS) return true;
  return false;
}

// The value of one hex digit in either case, or -1 for any other character.
int Hex(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

CConnManager::CConnManager() {
  plat::HKEY root = 0;
  if (!OpenFirst(kRoots, 2, &root)) return;
  plat::HKEY providers = 0;
  if (plat::RegOpenKeyEx(root, u"Providers", &providers) == plat::ERROR_SUCCESS) {
    provider_ = FindProvider(providers);
    plat::RegCloseKey(providers);
  }
  plat::RegCloseKey(root);
}

CConnManager::~CConnManager() {
  if (provider_) plat::RegCloseKey(provider_);
}

bool CConnManager::EnumConnection(int index, char16_t* name, int capacity) {
  if (!provider_ || index < 0 || !name || capacity <= 0) return false;
  plat::RegKey connections;
  if (connections.Open(provider_, u"Connections") != plat::ERROR_SUCCESS) return false;
  std::u16string found;
  if (plat::RegEnumKeyEx(connections.Get(), static_cast<std::uint32_t>(index), &found) != plat::ERROR_SUCCESS)
    return false;
  // The terminator needs a slot too: a 5-character name needs a capacity of at least 6.
  if (found.size() >= static_cast<std::size_t>(capacity)) return false;
  std::memcpy(name, found.c_str(), (found.size() + 1) * sizeof(char16_t));
  return true;
}

bool CConnManager::ReadValue(const char16_t* name, const char16_t* value, void* buffer, std::uint32_t* size) {
  if (!provider_ || !name || !buffer || !size) return false;
  plat::RegKey key;
  if (key.Open(provider_, plat::Format(u"Connections\\%s", name)) != plat::ERROR_SUCCESS) return false;
  return plat::RegQueryValueEx(key.Get(), value, nullptr, buffer, size) == plat::ERROR_SUCCESS;
}

bool CConnManager::GetConnectionGuid(const char16_t* name, char16_t* buffer, std::uint32_t* size) {
  return ReadValue(name, u"ConnectionGUID", buffer, size);
}

bool CConnManager::GetDestId(const char16_t* name, char16_t* buffer, std::uint32_t* size) {
  return ReadValue(name, u"DestId", buffer, size);
}

bool CConnManager::IsInDestination(const char16_t* name, char16_t* destination, int capacity) {
  // A "DestId" longer than 100 bytes fails this read, so that connection is never in any
  // destination.
  unsigned char own[kMaxValueBytes] = {};
  std::uint32_t ownSize = sizeof own;
  if (!ReadValue(name, u"DestId", own, &ownSize)) return false;
  plat::HKEY destinations = 0;
  if (!OpenFirst(kDestinations, 2, &destinations)) return false;
  bool found = false;
  std::uint32_t count = 0;
  // The result is ignored; count stays 0 on failure, so the loop does not run and the result is
  // false.
  plat::RegQueryInfoKey(destinations, &count, nullptr);
  for (std::uint32_t i = 0; i < count && !found; ++i) {
    std::u16string destName;
    if (plat::RegEnumKeyEx(destinations, i, &destName) != plat::ERROR_SUCCESS ||
        destName.size() > kMaxDestinationName)
      continue;
    plat::RegKey dest;
    if (dest.Open(destinations, destName) != plat::ERROR_SUCCESS) continue;
    unsigned char id[kMaxValueBytes] = {};
    std::uint32_t idSize = sizeof id;
    if (plat::RegQueryValueEx(dest.Get(), u"DestId", nullptr, id, &idSize) != plat::ERROR_SUCCESS) continue;
    // An empty value would equal every connection's over zero bytes.
    if (idSize == 0 || std::memcmp(own, id, idSize) != 0) continue;
    found = true;
    // A match counts even when the name does not fit `destination`; the copy is then skipped and
    // the result is still true.
    if (destination && capacity > 0 && destName.size() < static_cast<std::size_t>(capacity))
      std::memcpy(destination, destName.c_str(), (destName.size() + 1) * sizeof(char16_t));
  }
  plat::RegCloseKey(destinations);
  return found;
}

bool CConnManager::ParseGuid(const char16_t* text, plat::Guid& guid) {
  // 38 is the two braces, 32 hex digits and four dashes; longer text passes, since only the first
  // 38 characters are examined.
  if (!text || plat::WideLength(text) < 38) return false;
  if (text[0] != u'{' || text[9] != u'-' || text[14] != u'-' || text[19] != u'-' || text[24] != u'-' ||
      text[37] != u'}')
    return false;
  unsigned char bytes[16];
  const char16_t* p = text + 1;
  for (int i = 0; i < 16; ++i) {
    // The dashes at 9, 14, 19 and 24 fall exactly where a group ends, so skipping one before a
    // pair keeps every byte aligned: byte 4 is read from text[10] and text[11].
    if (*p == u'-') ++p;
    int hi = Hex(p[0]), lo = Hex(p[1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<unsigned char>(hi << 4 | lo);
    p += 2;
  }
  // The first three groups are read as written, most significant byte first: "{12345678-ABCD-..."
  // gives data1 0x12345678 and data2 0xABCD.
  guid.data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
  guid.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
  guid.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
  std::memcpy(guid.data4, bytes + 8, 8);
  return true;
}

plat::ConnHandle CConnManager::Connect(const char16_t* name) {
  // 51 characters hold 102 bytes while only 100 are offered to the read, so the last character
  // stays zero and ParseGuid always sees a terminated string.
  char16_t text[kMaxValueBytes / sizeof(char16_t) + 1] = {};
  std::uint32_t size = kMaxValueBytes;
  if (!GetConnectionGuid(name, text, &size)) return nullptr;
  plat::ConnMgrConnectionInfo info;
  if (!ParseGuid(text, info.guidDestNet)) return nullptr;
  info.cbSize = sizeof info;
  info.dwParams = plat::kConnParamGuidDestNet;
  info.dwFlags = 0;
  info.dwPriority = plat::kConnPriorityUserInteractive;
  info.bExclusive = 1;
  info.bDisabled = 0;
  plat::ConnHandle handle = nullptr;
  std::uint32_t status = 0;
  // The dial blocks for up to 30 seconds; the status it reports is not examined.
  if (plat::ConnMgrEstablishConnectionSync(&info, &handle, kDialTimeoutMs, &status) != plat::kConnMgrOk) return nullptr;
  return handle;
}

bool CConnManager::Release(plat::ConnHandle connection) {
  return plat::ConnMgrReleaseConnection(connection, 1) == plat::kConnMgrOk;
}
