// The device's IP Helper: the interface table and the address table, in the
// phone's row layouts. Results: 0 for success, 122 when the caller's buffer is
// too small (the size needed is then in *size), 87 for a missing size.
#pragma once

#include <cstdint>

namespace plat {

constexpr std::uint32_t kIpHelperOk = 0;
constexpr std::uint32_t kIpHelperInsufficientBuffer = 122;
constexpr std::uint32_t kIpHelperInvalidParameter = 87;
constexpr std::uint32_t kIpHelperNotSupported = 50;

// Interface types.
constexpr std::uint32_t kIfTypeOther = 1;
constexpr std::uint32_t kIfTypeEthernet = 6;
constexpr std::uint32_t kIfTypePpp = 23;
constexpr std::uint32_t kIfTypeSoftwareLoopback = 24;
constexpr std::uint32_t kIfTypeTunnel = 131;
constexpr std::uint32_t kIfTypeWireless = 71;

// Operational statuses.
constexpr std::uint32_t kIfOperNonOperational = 0;
constexpr std::uint32_t kIfOperUnreachable = 1;
constexpr std::uint32_t kIfOperDisconnected = 2;
constexpr std::uint32_t kIfOperConnecting = 3;
constexpr std::uint32_t kIfOperConnected = 4;
constexpr std::uint32_t kIfOperOperational = 5;

struct MibIfRow {
  char16_t wszName[256] = {};
  std::uint32_t dwIndex = 0;
  std::uint32_t dwType = 0;
  std::uint32_t dwMtu = 0;
  std::uint32_t dwSpeed = 0;
  std::uint32_t dwPhysAddrLen = 0;
  std::uint8_t bPhysAddr[8] = {};
  std::uint32_t dwAdminStatus = 0;
  std::uint32_t dwOperStatus = 0;
  std::uint32_t dwLastChange = 0;
  std::uint32_t dwInOctets = 0;
  std::uint32_t dwInUcastPkts = 0;
  std::uint32_t dwInNUcastPkts = 0;
  std::uint32_t dwInDiscards = 0;
  std::uint32_t dwInErrors = 0;
  std::uint32_t dwInUnknownProtos = 0;
  std::uint32_t dwOutOctets = 0;
  std::uint32_t dwOutUcastPkts = 0;
  std::uint32_t dwOutNUcastPkts = 0;
  std::uint32_t dwOutDiscards = 0;
  std::uint32_t dwOutErrors = 0;
  std::uint32_t dwOutQLen = 0;
  std::uint32_t dwDescrLen = 0;
  std::uint8_t bDescr[256] = {};
};
static_assert(sizeof(MibIfRow) == 860);

struct MibIfTable {
  std::uint32_t dwNumEntries = 0;
  MibIfRow table[1];
};
static_assert(sizeof(MibIfTable) == 864);

// Addresses and masks in network byte order.
struct MibIpAddrRow {
  std::uint32_t dwAddr = 0;
  std::uint32_t dwIndex = 0;
  std::uint32_t dwMask = 0;
  std::uint32_t dwBCastAddr = 0;
  std::uint32_t dwReasmSize = 0;
  std::uint16_t unused1 = 0;
  std::uint16_t wType = 0;
};
static_assert(sizeof(MibIpAddrRow) == 24);

struct MibIpAddrTable {
  std::uint32_t dwNumEntries = 0;
  MibIpAddrRow table[1];
};
static_assert(sizeof(MibIpAddrTable) == 28);

// The table's size needed is 4 + 860 per row (at least one row's room);
// `sorted` orders the rows by interface index. Octet counters wrap at 2^32.
std::uint32_t GetIfTable(MibIfTable* table, std::uint32_t* size, bool sorted);
// 4 + 24 per row; `sorted` orders by address.
std::uint32_t GetIpAddrTable(MibIpAddrTable* table, std::uint32_t* size, bool sorted);

}  // namespace plat
