// The device's Connection Manager: the detailed status of every connection,
// dialling a connection and releasing it. Results are the phone's codes: 0 for
// success, 0x8007007A when the caller's buffer is too small (the size needed
// is then in *size), other 0x8007xxxx codes for other failures.
//
// Which network answers (the host's interfaces or the simulated device) is a
// device setting; see NetBackend.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

constexpr std::uint32_t kConnMgrOk = 0;
constexpr std::uint32_t kConnMgrInsufficientBuffer = 0x8007007Au;
constexpr std::uint32_t kConnMgrInvalidArg = 0x80070057u;
constexpr std::uint32_t kConnMgrFail = 0x80004005u;
constexpr std::uint32_t kConnMgrNotFound = 0x80070490u;
constexpr std::uint32_t kConnMgrOutOfMemory = 0x8007000Eu;

// Connection statuses.
constexpr std::uint32_t kConnStatusUnknown = 0x00;
constexpr std::uint32_t kConnStatusConnected = 0x10;
constexpr std::uint32_t kConnStatusDisconnected = 0x20;
constexpr std::uint32_t kConnStatusConnectionFailed = 0x21;
constexpr std::uint32_t kConnStatusWaitingConnection = 0x40;  // connecting

// Connection-info parameters, flags and priorities.
constexpr std::uint32_t kConnParamGuidDestNet = 0x1;
constexpr std::uint32_t kConnPriorityUserInteractive = 0x8000;

// A GUID in the phone's memory layout: a 32-bit and two 16-bit groups in
// host (little-endian) order, then eight bytes in text order.
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};

  bool operator==(const Guid&) const = default;
};
static_assert(sizeof(Guid) == 16);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, and its reading
// (either case; braces required). ParseGuid is false for any other shape.
std::u16string GuidToText(const Guid& guid);
bool ParseGuid(std::u16string_view text, Guid& out);

// The 64-byte record that asks for a connection.
struct ConnMgrConnectionInfo {
  std::uint32_t cbSize = sizeof(ConnMgrConnectionInfo);
  std::uint32_t dwParams = 0;
  std::uint32_t dwFlags = 0;
  std::uint32_t dwPriority = 0;
  std::int32_t bExclusive = 0;
  std::int32_t bDisabled = 0;
  Guid guidDestNet;
  std::uint32_t hWnd = 0;  // window told of status changes; 0 = none
  std::uint32_t uMsg = 0;
  std::uint32_t lParam = 0;
  std::uint32_t ulMaxCost = 0;
  std::uint32_t ulMinRcvBw = 0;
  std::uint32_t ulMaxConnLatency = 0;
};
static_assert(sizeof(ConnMgrConnectionInfo) == 64);

// IPv4 addresses of a connection, in network byte order (as an in_addr holds
// them, and as the IP Helper's address rows do).
struct ConnMgrIpAddr {
  std::uint32_t cIPAddr = 0;
  std::uint32_t IPAddr[1] = {};
};

// One entry of the detailed status list. The list, its texts and address
// lists all live inside the caller's buffer; pNext is null on the last entry.
struct ConnMgrDetailedStatus {
  ConnMgrDetailedStatus* pNext = nullptr;
  std::uint32_t dwVer = 1;
  std::uint32_t dwParams = 0;
  std::uint32_t dwType = 0;
  std::uint32_t dwSubtype = 0;
  std::uint32_t dwFlags = 0;
  std::uint32_t dwSecure = 0;
  Guid guidDestNet;
  Guid guidSourceNet;
  const char16_t* szDescription = nullptr;  // the connection's name
  const char16_t* szAdapterName = nullptr;  // the interface that carries it, when known
  std::uint32_t dwConnectionStatus = 0;
  std::uint32_t dwSignalQuality = 0;
  std::int64_t lastConnectTime = 0;  // seconds since 1970; 0 = never
  ConnMgrIpAddr* pIPAddr = nullptr;  // null when no address is known
};

// Fills `buffer` (size in *size bytes) with the list. When it does not fit,
// returns kConnMgrInsufficientBuffer with the size needed in *size and leaves
// the buffer alone. An empty list is one entry without a description (status
// unknown, pNext null), so the buffer never holds an older list.
std::uint32_t ConnMgrQueryDetailedStatus(void* buffer, std::uint32_t* size);

struct ConnMgrConnection;  // what a connection handle points at
using ConnHandle = ConnMgrConnection*;

// Dials the connection whose GUID is info->guidDestNet (with
// kConnParamGuidDestNet) and waits up to `timeoutMs`. On success *handle is
// set and must be released once; *status (optional) receives the last status.
std::uint32_t ConnMgrEstablishConnectionSync(const ConnMgrConnectionInfo* info, ConnHandle* handle,
                                            std::uint32_t timeoutMs, std::uint32_t* status);

// The record and time-out of this process's last call above, as given;
// false before any call. For the tests of the callers.
bool ConnMgrLastRequestForTest(ConnMgrConnectionInfo& info, std::uint32_t& timeoutMs);

// Releases a handle from ConnMgrEstablishConnectionSync. A non-zero cache
// value keeps nothing open on this device: the connection is hung up.
std::uint32_t ConnMgrReleaseConnection(ConnHandle handle, std::int32_t cache);
// The cache value of this process's last release; false before any.
bool ConnMgrLastReleaseForTest(std::int32_t& cache);

// The Connection Manager service coming up: the host network registers the
// machine's interfaces as connections in the registry. Called by every entry
// above too; a start-up path calls it first so that the registry holds the
// connections before anyone reads it.
void ConnMgrStart();

}  // namespace plat
