// The program's view of the Connection Manager's configuration in the
// registry: where the provider keeps its connections, their names and
// identifiers, whether a connection belongs to a destination network, and
// dialling and releasing a connection. Short-lived: made for one task
// (one enumeration, one dial, one release) and destroyed after it.
#pragma once

#include <cstdint>

#include "platform/net/ConnMgr.h"
#include "platform/registry/Registry.h"

class CConnManager {
 public:
  // Opens "Comm\ConnMgr" (else "Software\Microsoft\ConnMgr") and finds the
  // provider key that holds "Connections"; stays empty when there is none.
  CConnManager();
  virtual ~CConnManager();
  CConnManager(const CConnManager&) = delete;
  CConnManager& operator=(const CConnManager&) = delete;

  // The index-th connection's name; false past the end, when it does not fit
  // `capacity` characters (terminator included) or without a provider.
  bool EnumConnection(int index, char16_t* name, int capacity);
  // String values of a connection; `size` is the buffer's size in bytes on
  // entry and the value's size on return.
  bool GetConnectionGuid(const char16_t* name, char16_t* buffer, std::uint32_t* size);
  bool GetDestId(const char16_t* name, char16_t* buffer, std::uint32_t* size);
  // True when a destination network's "DestId" equals the connection's; the
  // destination's name is copied out when asked for and it fits.
  bool IsInDestination(const char16_t* name, char16_t* destination = nullptr, int capacity = 0);
  // Dials the connection by its "ConnectionGUID"; null on failure.
  plat::ConnHandle Connect(const char16_t* name);
  bool Release(plat::ConnHandle connection);

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits in either case)
  // into the GUID's memory layout; false for any other shape.
  static bool ParseGuid(const char16_t* text, plat::Guid& guid);

 private:
  bool ReadValue(const char16_t* name, const char16_t* value, void* buffer, std::uint32_t* size);

  plat::HKEY provider_ = 0;  // the key whose subkey is "Connections"
};
