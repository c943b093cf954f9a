// bytrove-device net: the device's network from a shell. The simulated
// network's state is changed here exactly as the tests change it.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/base/Text.h"
#include "platform/net/ConnMgr.h"
#include "platform/net/IpHelper.h"
#include "platform/net/NetBackend.h"
#include "platform/net/NetBackendStore.h"
#include "platform/net/NetSim.h"
#include "platform/tools/Commands.h"

namespace plat::tool {
namespace {

int Usage(const char* sub, const char* usage) {
  std::fprintf(stderr, "usage: bytrove-device net %s %s\n", sub, usage);
  return kUsage;
}

int Result(bool ok, const char* what) {
  if (ok) return kOk;
  std::fprintf(stderr, "bytrove-device net: %s failed\n", what);
  return kFailed;
}

bool Number(const std::string& text, std::uint64_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtoull(text.c_str(), &end, 0);
  return *end == 0 && text[0] != '-';
}

bool Index(const std::string& text, std::uint32_t& out) {
  std::uint64_t v = 0;
  if (!Number(text, v) || v == 0 || v > 0xFFFFFFFFu) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

bool Status(const std::string& text, std::uint32_t& out) {
  if (text == "connected") out = kConnStatusConnected;
  else if (text == "connecting") out = kConnStatusWaitingConnection;
  else if (text == "disconnected") out = kConnStatusDisconnected;
  else if (text == "failed") out = kConnStatusConnectionFailed;
  else {
    std::uint64_t v = 0;
    if (!Number(text, v) || v > 0xFFFFFFFFu) return false;
    out = static_cast<std::uint32_t>(v);
  }
  return true;
}

const char* StatusName(std::uint32_t status) {
  switch (status) {
    case kConnStatusConnected: return "connected";
    case kConnStatusDisconnected: return "disconnected";
    case kConnStatusWaitingConnection: return "connecting";
    case kConnStatusConnectionFailed: return "failed";
    default: return "other";
  }
}

std::u16string Wide(const std::string& s) { return Utf8ToWide(s); }

int Backend(const Args& a) {
  if (a.empty()) {
    std::printf("%s\n", CurrentNetBackendKind() == NetBackendKind::Simulated ? "simulated" : "host");
    return kOk;
  }
  if (a.size() != 1) return Usage("backend", "[host|simulated]");
  if (a[0] == "host") return Result(SetNetBackendSetting(NetBackendKind::Host), "backend");
  if (a[0] == "simulated" || a[0] == "sim") return Result(SetNetBackendSetting(NetBackendKind::Simulated), "backend");
  return Usage("backend", "[host|simulated]");
}

int Show(const Args&) {
  std::vector<unsigned char> buffer(96);
  std::uint32_t size = 96;
  std::uint32_t hr = ConnMgrQueryDetailedStatus(buffer.data(), &size);
  if (hr == kConnMgrInsufficientBuffer) {
    buffer.assign(size, 0);
    hr = ConnMgrQueryDetailedStatus(buffer.data(), &size);
  }
  if (hr != kConnMgrOk) return Result(false, "status query");
  std::printf("connections:\n");
  for (auto* e = reinterpret_cast<ConnMgrDetailedStatus*>(buffer.data()); e; e = e->pNext) {
    if (!e->szDescription) continue;
    std::string addr = e->pIPAddr && e->pIPAddr->cIPAddr ? NetIpv4Text(e->pIPAddr->IPAddr[0]) : "-";
    std::printf("  %-24s %-12s 0x%02x %-15s %s\n", WideToUtf8(e->szDescription).c_str(),
                StatusName(e->dwConnectionStatus), e->dwConnectionStatus, addr.c_str(),
                WideToUtf8(GuidToText(e->guidDestNet)).c_str());
  }
  size = sizeof(MibIfTable);
  std::vector<unsigned char> rows(size);
  std::uint32_t r = GetIfTable(reinterpret_cast<MibIfTable*>(rows.data()), &size, true);
  if (r == kIpHelperInsufficientBuffer) {
    rows.assign(size, 0);
    r = GetIfTable(reinterpret_cast<MibIfTable*>(rows.data()), &size, true);
  }
  if (r != kIpHelperOk) return Result(false, "interface table");
  auto* t = reinterpret_cast<MibIfTable*>(rows.data());
  std::printf("interfaces:\n");
  for (std::uint32_t i = 0; i < t->dwNumEntries; ++i) {
    const MibIfRow& row = t->table[i];
    std::printf("  %4u %-16s type %3u oper %u in %10u out %10u\n", row.dwIndex, WideToUtf8(row.wszName).c_str(),
                row.dwType, row.dwOperStatus, row.dwInOctets, row.dwOutOctets);
  }
  return kOk;
}

int Add(const Args& a) {
  const char* usage = "NAME [--guid {GUID}] [--dest DESTINATION | --no-dest]";
  if (a.empty()) return Usage("add", usage);
  Guid guid;
  bool haveGuid = false;
  std::u16string dest = u"Internet";
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--guid" && i + 1 < a.size()) {
      if (!ParseGuid(Wide(a[++i]), guid)) return Usage("add", usage);
      haveGuid = true;
    } else if (a[i] == "--dest" && i + 1 < a.size()) {
      dest = Wide(a[++i]);
    } else if (a[i] == "--no-dest") {
      dest.clear();
    } else {
      return Usage("add", usage);
    }
  }
  return Result(NetSimAddConnection(Wide(a[0]), haveGuid ? &guid : nullptr, dest), "add");
}

int Connect(const Args& a) {
  std::uint32_t address = 0, index = 0;
  if (a.size() < 2 || a.size() > 3 || !NetParseIpv4(a[1], address) || (a.size() == 3 && !Index(a[2], index)))
    return Usage("connect", "NAME ADDRESS [IFINDEX]");
  return Result(NetSimConnect(Wide(a[0]), address, index), "connect");
}

int SetStatus(const Args& a) {
  std::uint32_t status = 0;
  if (a.size() != 2 || !Status(a[1], status)) return Usage("status", "NAME connected|connecting|disconnected|failed|NUMBER");
  return Result(NetSimSetStatus(Wide(a[0]), status), "status");
}

int Disconnect(const Args& a) {
  if (a.size() != 1) return Usage("disconnect", "NAME");
  return Result(NetSimDisconnect(Wide(a[0])), "disconnect");
}

int Drop(const Args& a) {
  if (a.size() != 1) return Usage("drop", "NAME");
  return Result(NetSimSetListed(Wide(a[0]), false), "drop");
}

int Relist(const Args& a) {
  if (a.size() != 1) return Usage("relist", "NAME");
  return Result(NetSimSetListed(Wide(a[0]), true), "relist");
}

int DialFails(const Args& a) {
  if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) return Usage("dial-fails", "NAME on|off");
  return Result(NetSimSetDialFails(Wide(a[0]), a[1] == "on"), "dial-fails");
}

int Counters(const Args& a) {
  std::uint32_t index = 0;
  std::uint64_t in = 0, out = 0;
  if (a.size() != 3 || !Index(a[0], index) || !Number(a[1], in) || !Number(a[2], out))
    return Usage("counters", "IFINDEX IN OUT");
  return Result(NetSimSetCounters(index, in, out), "counters");
}

int Rate(const Args& a) {
  std::uint32_t index = 0;
  std::uint64_t in = 0, out = 0;
  if (a.size() != 3 || !Index(a[0], index) || !Number(a[1], in) || !Number(a[2], out))
    return Usage("rate", "IFINDEX IN_PER_SECOND OUT_PER_SECOND");
  return Result(NetSimSetRate(index, in, out), "rate");
}

int IfStatus(const Args& a) {
  std::uint32_t index = 0;
  std::uint64_t oper = 0;
  if (a.size() != 2 || !Index(a[0], index) || !Number(a[1], oper) || oper > 6) return Usage("if-status", "IFINDEX 0..6");
  return Result(NetSimSetOperStatus(index, static_cast<std::uint32_t>(oper)), "if-status");
}

int AddInterface(const Args& a) {
  NetSimInterface row;
  std::uint64_t type = 0;
  if (a.size() < 2 || a.size() > 3 || !Index(a[0], row.index) || !Number(a[1], type))
    return Usage("add-if", "IFINDEX TYPE [NAME]");
  row.type = static_cast<std::uint32_t>(type);
  row.name = a.size() == 3 ? Wide(a[2]) : u"if" + Wide(a[0]);
  return Result(NetSimAddInterface(row), "add-if");
}

int RemoveInterface(const Args& a) {
  std::uint32_t index = 0;
  if (a.size() != 1 || !Index(a[0], index)) return Usage("remove-if", "IFINDEX");
  return Result(NetSimRemoveInterface(index), "remove-if");
}

int Reset(const Args& a) {
  if (!a.empty()) return Usage("reset", "");
  return Result(NetSimReset(), "reset");
}

int Dial(const Args& a) {
  if (a.size() != 1) return Usage("dial", "{GUID}");
  ConnMgrConnectionInfo info;
  info.dwParams = kConnParamGuidDestNet;
  info.dwPriority = kConnPriorityUserInteractive;
  info.bExclusive = 1;
  if (!ParseGuid(Wide(a[0]), info.guidDestNet)) return Usage("dial", "{GUID}");
  ConnHandle handle = nullptr;
  std::uint32_t status = 0;
  std::uint32_t hr = ConnMgrEstablishConnectionSync(&info, &handle, 30000, &status);
  std::printf("0x%08x status 0x%02x (%s)\n", hr, status, StatusName(status));
  return hr == kConnMgrOk ? kOk : kFailed;  // the handle dies with the tool; the link stays up
}

int Seed(const Args&) {
  ConnMgrStart();
  return kOk;
}

const Subcommand kSubcommands[] = {
    {"backend", "[host|simulated]",
     "show or choose the network behind the Connection Manager (registry \"System\\Network\" \"Backend\");\n"
     "programs read it when they start",
     Backend},
    {"show", "", "the Connection Manager's status list and the interface table, as the program sees them", Show},
    {"seed", "", "register the current network's connections in the registry (the host's interfaces)", Seed},
    {"dial", "{GUID}", "dial the connection with this GUID through the Connection Manager", Dial},
    {"add", "NAME [--guid {GUID}] [--dest DESTINATION | --no-dest]",
     "simulated: a new connection, disconnected, with its registry entries (destination \"Internet\" by default)", Add},
    {"connect", "NAME ADDRESS [IFINDEX]",
     "simulated: connected with this IPv4 address on this interface (a new one with zero counters when omitted)",
     Connect},
    {"status", "NAME connected|connecting|disconnected|failed|NUMBER", "simulated: set the status only", SetStatus},
    {"disconnect", "NAME", "simulated: disconnected; its address and interface go away", Disconnect},
    {"drop", "NAME", "simulated: absent from the Connection Manager's list", Drop},
    {"relist", "NAME", "simulated: back in the list", Relist},
    {"dial-fails", "NAME on|off", "simulated: make dialling this connection fail", DialFails},
    {"counters", "IFINDEX IN OUT", "simulated: set an interface's octet counters (64-bit; rows show them mod 2^32)",
     Counters},
    {"rate", "IFINDEX IN_PER_SECOND OUT_PER_SECOND", "simulated: grow an interface's counters at a rate", Rate},
    {"if-status", "IFINDEX 0..6", "simulated: an interface's operational status", IfStatus},
    {"add-if", "IFINDEX TYPE [NAME]", "simulated: an interface row of its own (type 24 is loopback)", AddInterface},
    {"remove-if", "IFINDEX", "simulated: remove an interface row", RemoveInterface},
    {"reset", "", "simulated: a fresh device (the registry entries stay)", Reset},
};

}  // namespace

const CommandGroup& NetCommands() {
  static const CommandGroup group{"net", "the device's network: Connection Manager, interfaces, simulated device",
                                  kSubcommands, std::size(kSubcommands)};
  return group;
}

}  // namespace plat::tool
