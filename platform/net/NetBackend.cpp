/*
 * Keeps the process's single network backend, created under a mutex on first use from the registry
 * setting. It also derives stable GUIDs from names.
 */
#include "platform/net/NetBackend.h"

#include <mutex>

#include "platform/base/Text.h"
#include "platform/net/NetBackendRegistry.h"
#include "platform/net/NetHost.h"
#include "platform/net/NetSim.h"

namespace plat {

namespace {

std::mutex g_lock;
std::unique_ptr<NetBackend> g_backend;
NetBackendKind g_kind = NetBackendKind::Host;

NetBackendKind KindFromSetting(std::u16string_view value) {
  // Only these two spellings, in any letter case, pick the simulation; anything else, empty
  // included, picks the host.
  if (EqualsNoCase(value, u"simulated") || EqualsNoCase(value, u"sim")) return NetBackendKind::Simulated;
  return NetBackendKind::Host;
}

NetBackend& Ensure() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_backend) {
    // The setting is read only while no backend exists, so a later change takes effect only after
    // ResetNetBackendForTest.
    g_kind = KindFromSetting(NetReadBackendSetting());
    g_backend = g_kind == NetBackendKind::Simulated ? CreateNetSimBackend() : CreateNetHostBackend();
  }
  return *g_backend;
}

}  // namespace

NetBackend& CurrentNetBackend() { return Ensure(); }

NetBackendKind CurrentNetBackendKind() {
  Ensure();
  return g_kind;
}

void ResetNetBackendForTest() {
  std::lock_guard<std::mutex> hold(g_lock);
  // g_kind is recomputed on the next Ensure; references handed out before this call no longer
  // refer to a live backend.
  g_backend.reset();
}

bool SetNetBackendSetting(NetBackendKind kind) {
  return NetWriteBackendSetting(kind == NetBackendKind::Simulated ? u"simulated" : u"host");
}

Guid NetGuidFromName(std::u16string_view name) {
  // Two FNV-1a passes over the folded name give 16 stable bytes.
  std::uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
  for (char16_t ch : name) {
    // Folding first makes "WiFi" and "wifi" give the same GUID.
    char16_t c = FoldCase(ch);
    a = (a ^ c) * 0x100000001b3ull;
    b = (b ^ (c + 0x9e37u)) * 0x100000001b3ull;
  }
  Guid g;
  g.data1 = static_cast<std::uint32_t>(a >> 32);
  g.data2 = static_cast<std::uint16_t>(a >> 16);
  // data3 keeps the low 12 bits of a under a top nibble of 4, and data4[0] below gets its top two
  // bits set to 10.
  g.data3 = static_cast<std::uint16_t>((a & 0x0FFF) | 0x4000);  // version 4 shape
  for (int k = 0; k < 8; ++k) g.data4[k] = static_cast<std::uint8_t>(b >> (8 * k));
  g.data4[0] = static_cast<std::uint8_t>((g.data4[0] & 0x3F) | 0x80);
  return g;
}

}  // namespace plat
