/*
 * Lays out the backend's interface and address snapshots in the phone's fixed-size rows. Each
 * table call takes one snapshot and may sort it. A null table or a short *size gets back the byte
 * count needed and the insufficient-buffer code; a large enough buffer is filled row by row.
 */
#include "platform/net/IpHelper.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/base/Text.h"
#include "platform/net/NetBackend.h"

namespace plat {

namespace {

void FillRow(const NetInterfaceInfo& i, MibIfRow& row) {
  // Zeroing first leaves unset counters at 0. The name is cut to 255 characters, so the last of
  // the 256 stays a terminator.
  row = MibIfRow();
  std::size_t n = std::min<std::size_t>(i.name.size(), 255);
  std::memcpy(row.wszName, i.name.data(), n * sizeof(char16_t));
  row.dwIndex = i.index;
  row.dwType = i.type;
  row.dwMtu = i.mtu;
  row.dwSpeed = i.speed;
  // Only a disconnected interface reports admin status 2; every other status reports 1.
  row.dwAdminStatus = i.operStatus == kIfOperDisconnected ? 2 : 1;
  row.dwOperStatus = i.operStatus;
  row.dwInOctets = i.inOctets;
  row.dwOutOctets = i.outOctets;
  std::string descr = WideToUtf8(i.name);
  // The description is the name as UTF-8 bytes, cut to 255, with that byte count in dwDescrLen.
  row.dwDescrLen = static_cast<std::uint32_t>(std::min<std::size_t>(descr.size(), 255));
  std::memcpy(row.bDescr, descr.data(), row.dwDescrLen);
}

}  // namespace

std::uint32_t GetIfTable(MibIfTable* table, std::uint32_t* size, bool sorted) {
  if (!size) return kIpHelperInvalidParameter;
  std::vector<NetInterfaceInfo> rows;
  if (!CurrentNetBackend().Interfaces(rows)) return kIpHelperNotSupported;
  if (sorted) std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
  // An empty snapshot still needs one row's room: 0 rows need 4 + 860 = 864 bytes, and 3 rows need
  // 4 + 3 × 860 = 2584.
  std::size_t needed = offsetof(MibIfTable, table) + sizeof(MibIfRow) * std::max<std::size_t>(rows.size(), 1);
  if (!table || *size < needed) {
    *size = static_cast<std::uint32_t>(needed);
    return kIpHelperInsufficientBuffer;
  }
  table->dwNumEntries = static_cast<std::uint32_t>(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) FillRow(rows[k], table->table[k]);
  return kIpHelperOk;
}

std::uint32_t GetIpAddrTable(MibIpAddrTable* table, std::uint32_t* size, bool sorted) {
  if (!size) return kIpHelperInvalidParameter;
  std::vector<NetAddressInfo> rows;
  if (!CurrentNetBackend().Addresses(rows)) return kIpHelperNotSupported;
  if (sorted) {
    // By address as a number, as its dotted text reads.
    auto key = [](std::uint32_t a) { return __builtin_bswap32(a); };
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return key(a.address) < key(b.address); });
  }
  std::size_t needed = offsetof(MibIpAddrTable, table) + sizeof(MibIpAddrRow) * std::max<std::size_t>(rows.size(), 1);
  if (!table || *size < needed) {
    *size = static_cast<std::uint32_t>(needed);
    return kIpHelperInsufficientBuffer;
  }
  table->dwNumEntries = static_cast<std::uint32_t>(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    MibIpAddrRow& r = table->table[k];
    r = MibIpAddrRow();
    r.dwAddr = rows[k].address;
    r.dwIndex = rows[k].index;
    r.dwMask = rows[k].mask;
    r.dwBCastAddr = 1;
    r.dwReasmSize = 65535;
    r.wType = 1;  // primary
  }
  return kIpHelperOk;
}

}  // namespace plat
