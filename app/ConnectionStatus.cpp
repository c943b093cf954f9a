/*
 * Asks the Connection Manager for its detailed status list and reports whether the entry whose
 * description matches the name is connected.
 */
#include "app/ConnectionStatus.h"

#include <cstdlib>

#include "platform/base/Text.h"
#include "platform/net/ConnMgr.h"

bool IsConnectionUp(const char16_t* name) {
  if (!name || !*name) return false;
  // A 512-byte buffer is tried first; on a shortage, size holds the needed size for one retry. Any
  // other failure, or a second shortage, gives false.
  std::uint32_t size = 512;
  void* buffer = std::calloc(1, size);
  std::uint32_t hr = buffer ? plat::ConnMgrQueryDetailedStatus(buffer, &size) : plat::kConnMgrOutOfMemory;
  if (hr == plat::kConnMgrInsufficientBuffer) {
    std::free(buffer);
    buffer = std::calloc(1, size);
    hr = buffer ? plat::ConnMgrQueryDetailedStatus(buffer, &size) : plat::kConnMgrOutOfMemory;
  }
  bool up = false;
  if (hr == plat::kConnMgrOk)
    for (auto* e = static_cast<const plat::ConnMgrDetailedStatus*>(buffer); e; e = e->pNext)
      if (e->szDescription && plat::EqualsNoCase(e->szDescription, name)) {
        up = e->dwConnectionStatus == plat::kConnStatusConnected;
        break;
      }
  std::free(buffer);
  return up;
}
