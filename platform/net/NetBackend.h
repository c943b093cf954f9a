// The network behind the Connection Manager and the IP Helper: the host's
// real interfaces or a simulated device. Both hand out plain snapshots; the
// API files lay them out in the phone's structures.
//
// The choice is a device setting, read once per process at first use:
// registry HKEY_LOCAL_MACHINE "System\Network", string value "Backend":
// "host" (also when missing or unreadable) or "simulated" ("sim").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/ConnMgr.h"

namespace plat {

struct NetConnectionInfo {
  std::u16string name;
  std::u16string adapter;  // interface name, when one carries it
  Guid guid;
  std::uint32_t status = kConnStatusDisconnected;
  std::uint32_t address = 0;  // IPv4, network order; 0 = none
  std::int64_t lastConnect = 0;
};

struct NetInterfaceInfo {
  std::u16string name;
  std::uint32_t index = 0;
  std::uint32_t type = 0;
  std::uint32_t mtu = 0;
  std::uint32_t speed = 0;
  std::uint32_t operStatus = 0;
  std::uint32_t inOctets = 0;   // already wrapped at 2^32
  std::uint32_t outOctets = 0;
};

struct NetAddressInfo {
  std::uint32_t address = 0;  // network order
  std::uint32_t index = 0;
  std::uint32_t mask = 0;
};

class NetBackend {
 public:
  virtual ~NetBackend() = default;
  // Each read is one consistent look at the device; false when it cannot be
  // taken (the caller reports a failure code).
  virtual bool Connections(std::vector<NetConnectionInfo>& out) = 0;
  virtual bool Interfaces(std::vector<NetInterfaceInfo>& out) = 0;
  virtual bool Addresses(std::vector<NetAddressInfo>& out) = 0;
  // Dial the connection with this GUID; its name on success. `status` gets
  // the status reached, success or not.
  virtual bool Dial(const Guid& guid, std::u16string& name, std::uint32_t& status) = 0;
  virtual bool Release(const std::u16string& name) = 0;
  // Registers the backend's connections in the registry (once per process
  // is enough; repeated calls are cheap).
  virtual void Start() {}
};

// A GUID made from a name (folded to one letter case), stable across runs:
// the connections' "ConnectionGUID" and the destinations' "DestId".
Guid NetGuidFromName(std::u16string_view name);

enum class NetBackendKind { Host, Simulated };

// The backend the device setting names, created at first use.
NetBackend& CurrentNetBackend();
NetBackendKind CurrentNetBackendKind();

// Reads the setting again on next use (tests moving to another device root
// or switching backends).
void ResetNetBackendForTest();

// Writes the device setting (the tool's "net backend" command).
bool SetNetBackendSetting(NetBackendKind kind);

}  // namespace plat
