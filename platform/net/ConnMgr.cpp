/*
 * Implements the Connection Manager calls over the current NetBackend. A status query lays a
 * linked list of entries, with their texts and addresses, out in one caller buffer. A synchronous
 * dial wraps each success in a heap handle, and a release hands that handle's name back to the
 * backend and frees it. Live handles sit in one set under g_handleLock, beside the last dial
 * record and release cache value kept for the test hooks.
 */
#include "platform/net/ConnMgr.h"

#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "platform/net/NetBackend.h"

namespace plat {

struct ConnMgrConnection {
  // The name Dial returned, which ConnMgrReleaseConnection passes back to the backend's Release.
  std::u16string name;
};

namespace {

std::mutex g_handleLock;
// Release erases a handle before using it, so a second release of the same pointer finds nothing
// and returns kConnMgrInvalidArg.
std::set<ConnMgrConnection*> g_handles;  // live handles; a stale one is refused
bool g_haveRequest = false;  // the last dial request, under g_handleLock
ConnMgrConnectionInfo g_lastRequest;
std::uint32_t g_lastTimeout = 0;
bool g_haveRelease = false;
std::int32_t g_lastCache = 0;

// Rounds up to a multiple of 8 so each piece laid into the buffer starts 8-aligned: 13 gives 16,
// 16 stays 16.
constexpr std::size_t Align8(std::size_t n) { return (n + 7) & ~std::size_t(7); }

// An empty text takes no room and its pointer stays null; otherwise the text and its terminator
// are counted, e.g. "Wi" is 3 units, 6 bytes, rounded to 8.
std::size_t TextBytes(const std::u16string& s) { return s.empty() ? 0 : Align8((s.size() + 1) * sizeof(char16_t)); }

// Must match the layout written by ConnMgrQueryDetailedStatus exactly: the entry, the name, the
// adapter, then an address block only when an address is known.
std::size_t EntryBytes(const NetConnectionInfo& c) {
  std::size_t n = Align8(sizeof(ConnMgrDetailedStatus)) + TextBytes(c.name) + TextBytes(c.adapter);
  if (c.address != 0) n += Align8(sizeof(ConnMgrIpAddr));
  return n;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// Each group is printed most significant nibble first; data4[0..1] make the fourth group and
// data4[2..7] the last one.
std::u16string GuidToText(const Guid& g) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  std::u16string out = u"{";
  auto put = [&](std::uint64_t v, int nibbles) {
    for (int i = nibbles - 1; i >= 0; --i) out += digits[(v >> (4 * i)) & 0xF];
  };
  put(g.data1, 8);
  out += u'-';
  put(g.data2, 4);
  out += u'-';
  put(g.data3, 4);
  out += u'-';
  put(g.data4[0], 2);
  put(g.data4[1], 2);
  out += u'-';
  for (int i = 2; i < 8; ++i) put(g.data4[i], 2);
  out += u'}';
  return out;
}

bool ParseGuid(std::u16string_view t, Guid& out) {
  if (t.size() != 38 || t[0] != u'{' || t[9] != u'-' || t[14] != u'-' || t[19] != u'-' || t[24] != u'-' ||
      t[37] != u'}')
    return false;
  std::uint8_t bytes[16];
  std::size_t at = 1;
  // Walks the text from position 1 two characters per byte, stepping over a '-' when it meets one;
  // after the four bytes of the first group it stands on position 9 and moves to 10.
  for (int i = 0; i < 16; ++i) {
    if (t[at] == u'-') ++at;
    int hi = HexValue(t[at]), lo = HexValue(t[at + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    at += 2;
  }
  Guid g;
  // The first eight bytes are read in text order, most significant first, into data1 to data3;
  // data4 keeps text order.
  g.data1 = (std::uint32_t(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
  g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(g.data4, bytes + 8, 8);
  out = g;
  return true;
}

std::uint32_t ConnMgrQueryDetailedStatus(void* buffer, std::uint32_t* size) {
  if (!size) return kConnMgrInvalidArg;
  NetBackend& backend = CurrentNetBackend();
  std::vector<NetConnectionInfo> list;
  if (!backend.Connections(list)) return kConnMgrFail;

  // An empty list still takes one blank entry (dwVer 1, status unknown, pNext null).
  std::size_t needed = list.empty() ? sizeof(ConnMgrDetailedStatus) : 0;
  for (const auto& c : list) needed += EntryBytes(c);
  // The size is reported through a 32-bit *size, so a larger list cannot be described.
  if (needed > 0xFFFFFFFFu) return kConnMgrFail;
  if (!buffer || *size < needed) {
    *size = static_cast<std::uint32_t>(needed);
    return kConnMgrInsufficientBuffer;
  }

  auto* base = static_cast<unsigned char*>(buffer);
  if (list.empty()) {
    new (base) ConnMgrDetailedStatus();
    return kConnMgrOk;
  }
  std::size_t at = 0;
  ConnMgrDetailedStatus* previous = nullptr;
  for (const auto& c : list) {
    // Entries, their texts and address blocks are built in place inside the caller's buffer, and
    // every pointer they hold points back into that same buffer.
    auto* e = new (base + at) ConnMgrDetailedStatus();
    at += Align8(sizeof(ConnMgrDetailedStatus));
    auto putText = [&](const std::u16string& s) -> const char16_t* {
      if (s.empty()) return nullptr;
      auto* text = reinterpret_cast<char16_t*>(base + at);
      std::memcpy(text, s.c_str(), (s.size() + 1) * sizeof(char16_t));
      at += TextBytes(s);
      return text;
    };
    e->dwParams = 0x1F;
    e->dwType = 1;  // cellular-style connection
    e->guidDestNet = c.guid;
    e->szDescription = putText(c.name);
    e->szAdapterName = putText(c.adapter);
    e->dwConnectionStatus = c.status;
    e->lastConnectTime = c.lastConnect;
    if (c.address != 0) {
      auto* a = new (base + at) ConnMgrIpAddr();
      a->cIPAddr = 1;
      a->IPAddr[0] = c.address;
      e->pIPAddr = a;
      at += Align8(sizeof(ConnMgrIpAddr));
    }
    // Entries are chained in the backend's order; the last keeps the null pNext from its default
    // construction.
    if (previous) previous->pNext = e;
    previous = e;
  }
  return kConnMgrOk;
}

std::uint32_t ConnMgrEstablishConnectionSync(const ConnMgrConnectionInfo* info, ConnHandle* handle,
                                            std::uint32_t timeoutMs, std::uint32_t* status) {
  // Both networks answer (or give up) well within the phone's time-outs.
  if (info) {
    // The request is recorded before the arguments are checked, so the test hook also sees calls
    // that are then refused.
    std::lock_guard<std::mutex> hold(g_handleLock);
    g_lastRequest = *info;
    g_lastTimeout = timeoutMs;
    g_haveRequest = true;
  }
  // Set before validation, so a refused call reports unknown.
  if (status) *status = kConnStatusUnknown;
  if (!info || !handle || info->cbSize != sizeof(ConnMgrConnectionInfo) ||
      !(info->dwParams & kConnParamGuidDestNet))
    return kConnMgrInvalidArg;
  *handle = nullptr;
  std::u16string name;
  // Stays ConnectionFailed for *status unless Dial writes another value.
  std::uint32_t reached = kConnStatusConnectionFailed;
  bool ok = CurrentNetBackend().Dial(info->guidDestNet, name, reached);
  if (status) *status = reached;
  if (!ok) return kConnMgrFail;
  auto* connection = new ConnMgrConnection{name};
  {
    std::lock_guard<std::mutex> hold(g_handleLock);
    g_handles.insert(connection);
  }
  *handle = connection;
  return kConnMgrOk;
}

bool ConnMgrLastRequestForTest(ConnMgrConnectionInfo& info, std::uint32_t& timeoutMs) {
  std::lock_guard<std::mutex> hold(g_handleLock);
  if (!g_haveRequest) return false;
  info = g_lastRequest;
  timeoutMs = g_lastTimeout;
  return true;
}

std::uint32_t ConnMgrReleaseConnection(ConnHandle handle, std::int32_t cache) {
  {
    std::lock_guard<std::mutex> hold(g_handleLock);
    // Recorded before the handle is checked, so ConnMgrLastReleaseForTest also sees refused
    // releases.
    g_lastCache = cache;
    g_haveRelease = true;
    if (!handle || !g_handles.erase(handle)) return kConnMgrInvalidArg;
  }
  // The lock is already dropped here; the handle left the set above, so no other release can reach
  // it.
  bool ok = CurrentNetBackend().Release(handle->name);
  delete handle;
  return ok ? kConnMgrOk : kConnMgrFail;
}

bool ConnMgrLastReleaseForTest(std::int32_t& cache) {
  std::lock_guard<std::mutex> hold(g_handleLock);
  cache = g_lastCache;
  return g_haveRelease;
}

void ConnMgrStart() { CurrentNetBackend().Start(); }

}  // namespace plat
