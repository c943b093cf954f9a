/*
 * Keeps a simulated network device as text in a state file and answers network queries from it.
 * Every change goes through NetSimEdit, which takes the writer lock, re-reads the file, applies an
 * edit, raises the generation and replaces the file. Reads go through a one-entry cache keyed by
 * path and file text. The public NetSim* operations are such edits, and SimBackend reads a fresh
 * state on each query. Counters are stored as a base, a rate and a start time, and are computed
 * when read, so a rate change must first fold the growth so far into the base (Settle).
 */
#include "platform/net/NetSim.h"

#include <algorithm>
#include <mutex>

#include "platform/base/Text.h"
#include "platform/net/NetBackendRegistry.h"
#include "platform/net/NetBackendStore.h"

namespace plat {

namespace {

constexpr char kStateFile[] = "sim.state";

// Adds rate bytes per second over the elapsed milliseconds, multiplying before dividing so
// part-seconds count. Example: base 100, rate 2000, since 1000, now 2500 gives 100 +
// 2000*1500/1000 = 3100. A clock at or behind sinceMs yields the base unchanged.
std::uint64_t Grown(std::uint64_t base, std::uint64_t rate, std::int64_t since, std::int64_t now) {
  if (rate == 0 || now <= since) return base;
  auto elapsed = static_cast<std::uint64_t>(now - since);
  return base + rate * elapsed / 1000;
}

// Accepts 1 to 255 UTF-16 units with no C0 control character and no DEL; a name holding a tab is
// refused.
bool NameIsUsable(std::u16string_view name) {
  if (name.empty() || name.size() > 255) return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

// A fresh device has no connections and only the loopback row at index 1, type 24, operational
// (5), with generation and dial count at zero.
NetSimState FreshState() {
  NetSimState s;
  NetSimInterface lo;
  lo.index = 1;
  lo.type = 24;
  lo.operStatus = 5;
  lo.name = u"lo";
  s.interfaces.push_back(lo);
  return s;
}

std::string Text(std::u16string_view w) { return WideToUtf8(w); }

// Writes one "gen" line, then one "conn" line per connection and one "if" line per interface in
// vector order, using the keys Parse reads back.
std::string Serialize(const NetSimState& s) {
  std::string out;
  NetAppendStateLine(out, "gen", {{"n", std::to_string(s.generation)}, {"dials", std::to_string(s.dialAttempts)}});
  for (const auto& c : s.connections) {
    NetAppendStateLine(out, "conn",
                       {{"name", Text(c.name)},
                        {"guid", Text(GuidToText(c.guid))},
                        {"status", std::to_string(c.status)},
                        {"listed", c.listed ? "1" : "0"},
                        {"addr", std::to_string(c.address)},
                        {"if", std::to_string(c.ifIndex)},
                        {"dialfails", c.dialFails ? "1" : "0"}});
  }
  for (const auto& i : s.interfaces) {
    NetAppendStateLine(out, "if",
                       {{"index", std::to_string(i.index)},
                        {"type", std::to_string(i.type)},
                        {"oper", std::to_string(i.operStatus)},
                        {"name", Text(i.name)},
                        {"in", std::to_string(i.inBase)},
                        {"out", std::to_string(i.outBase)},
                        {"rin", std::to_string(i.inRate)},
                        {"rout", std::to_string(i.outRate)},
                        {"since", std::to_string(i.sinceMs)}});
  }
  return out;
}

// Missing keys fall back to the struct defaults (status disconnected, listed, type 23, oper 5),
// and lines of any other kind are ignored.
NetSimState Parse(std::string_view text) {
  NetSimState s;
  for (const auto& line : NetParseState(text)) {
    const std::string* name = line.Find("name");
    if (line.kind == "gen") {
      s.generation = line.Number("n");
      s.dialAttempts = line.Number("dials");
    } else if (line.kind == "conn" && name) {
      NetSimConnection c;
      c.name = Utf8ToWide(*name);
      if (const std::string* g = line.Find("guid")) ParseGuid(Utf8ToWide(*g), c.guid);
      c.status = static_cast<std::uint32_t>(line.Number("status", kConnStatusDisconnected));
      c.listed = line.Number("listed", 1) != 0;
      c.address = static_cast<std::uint32_t>(line.Number("addr"));
      c.ifIndex = static_cast<std::uint32_t>(line.Number("if"));
      c.dialFails = line.Number("dialfails") != 0;
      s.connections.push_back(std::move(c));
    } else if (line.kind == "if") {
      NetSimInterface i;
      i.index = static_cast<std::uint32_t>(line.Number("index"));
      i.type = static_cast<std::uint32_t>(line.Number("type", 23));
      i.operStatus = static_cast<std::uint32_t>(line.Number("oper", 5));
      if (name) i.name = Utf8ToWide(*name);
      i.inBase = line.Number("in");
      i.outBase = line.Number("out");
      i.inRate = line.Number("rin");
      i.outRate = line.Number("rout");
      i.sinceMs = static_cast<std::int64_t>(line.Number("since"));
      // An index of 0 means "no interface" to FindInterface and to connections, so such a row is
      // dropped.
      if (i.index != 0) s.interfaces.push_back(std::move(i));
    }
  }
  return s;
}

// A parsed copy of the file, kept while its text is unchanged: the monitor
// reads the state several times a pass, and the text itself comes from the
// kept copy while the file has not been replaced.
struct Cache {
  std::string path;
  std::string text;
  NetSimState state;
  bool valid = false;
};

std::mutex g_cacheLock;
Cache g_cache;

// An empty file gives a fresh state and leaves the cache untouched. Otherwise the file is parsed
// only when its path or text differs from the cached one, and the caller always receives a copy.
bool ReadFrom(const std::string& path, NetSimState& out) {
  std::string text;
  if (!NetReadStateFile(path, text)) return false;
  if (text.empty()) {
    out = FreshState();
    return true;
  }
  // This lock guards only the cache; the file itself is read before it is taken.
  std::lock_guard<std::mutex> hold(g_cacheLock);
  if (g_cache.valid && g_cache.path == path && g_cache.text == text) {
    out = g_cache.state;
    return true;
  }
  out = Parse(text);
  g_cache.path = path;
  g_cache.text = std::move(text);
  g_cache.state = out;
  g_cache.valid = true;
  return true;
}

// Folds the growth so far into the base before a rate or base changes.
void Settle(NetSimInterface& i, std::int64_t now) {
  i.inBase = i.InAt(now);
  i.outBase = i.OutAt(now);
  i.sinceMs = now;
}

}  // namespace

std::uint64_t NetSimInterface::InAt(std::int64_t nowMs) const { return Grown(inBase, inRate, sinceMs, nowMs); }
std::uint64_t NetSimInterface::OutAt(std::int64_t nowMs) const { return Grown(outBase, outRate, sinceMs, nowMs); }

NetSimConnection* NetSimState::FindConnection(std::u16string_view name) {
  for (auto& c : connections)
    if (EqualsNoCase(c.name, name)) return &c;
  return nullptr;
}

NetSimInterface* NetSimState::FindInterface(std::uint32_t index) {
  for (auto& i : interfaces)
    if (i.index == index) return &i;
  return nullptr;
}

// Returns one above the highest index used by any interface row or connection, and never below 2
// because 1 is loopback. Example: rows 1 and 4 and a connection on 6 give 7. An index still held
// by a connection is therefore not handed out again.
std::uint32_t NetSimState::FreeIndex() const {
  std::uint32_t index = 2;
  for (const auto& i : interfaces) index = std::max(index, i.index + 1);
  for (const auto& c : connections) index = std::max(index, c.ifIndex + 1);
  return index;
}

bool NetSimRead(NetSimState& out) {
  std::string path = NetStatePath(kStateFile);
  return !path.empty() && ReadFrom(path, out);
}

// The lock is held across read, edit and write, so concurrent edits apply one after another to the
// latest file.
bool NetSimEdit(const std::function<bool(NetSimState&)>& edit) {
  std::string path = NetStatePath(kStateFile);
  if (path.empty()) return false;
  NetStateLock lock;
  if (!lock.Held()) return false;
  NetSimState state;
  if (!ReadFrom(path, state)) return false;
  // When the edit returns false, nothing is written and the generation stays as it was.
  if (!edit(state)) return false;
  ++state.generation;
  return NetReplaceStateFile(path, Serialize(state));
}

bool NetSimReset() {
  return NetSimEdit([](NetSimState& s) {
    // The generation and dial count survive a reset, so both keep counting across it.
    std::uint64_t generation = s.generation, dials = s.dialAttempts;
    s = FreshState();
    s.generation = generation;
    s.dialAttempts = dials;
    return true;
  });
}

bool NetSimAddConnection(std::u16string_view name, const Guid* guid, std::u16string_view destination) {
  if (!NameIsUsable(name)) return false;
  Guid id = guid ? *guid : NetGuidFromName(name);
  bool added = NetSimEdit([&](NetSimState& s) {
    if (s.FindConnection(name)) return false;
    NetSimConnection c;
    c.name = std::u16string(name);
    c.guid = id;
    s.connections.push_back(std::move(c));
    return true;
  });
  // Registration runs only when the edit saved a new connection, and its result becomes the call's
  // result.
  return added && NetRegisterConnection(name, id, destination, true);
}

bool NetSimConnect(std::u16string_view name, std::uint32_t address, std::uint32_t ifIndex) {
  std::int64_t now = NetNowMs();
  return NetSimEdit([&](NetSimState& s) {
    NetSimConnection* c = s.FindConnection(name);
    if (!c) return false;
    // Uses the given index first, then the index the connection last had, then a fresh one.
    std::uint32_t index = ifIndex ? ifIndex : (c->ifIndex ? c->ifIndex : s.FreeIndex());
    c->status = kConnStatusConnected;
    c->address = address;
    c->ifIndex = index;
    // An existing row with this index is reused with its counters untouched; a new one is named
    // ppp<N> and counts from zero at now.
    if (!s.FindInterface(index)) {
      NetSimInterface row;
      row.index = index;
      row.name = u"ppp" + Utf8ToWide(std::to_string(index));
      row.sinceMs = now;
      s.interfaces.push_back(std::move(row));
    }
    return true;
  });
}

bool NetSimSetStatus(std::u16string_view name, std::uint32_t status) {
  return NetSimEdit([&](NetSimState& s) {
    NetSimConnection* c = s.FindConnection(name);
    if (!c) return false;
    c->status = status;
    return true;
  });
}

bool NetSimDisconnect(std::u16string_view name) {
  return NetSimEdit([&](NetSimState& s) {
    NetSimConnection* c = s.FindConnection(name);
    if (!c) return false;
    c->status = kConnStatusDisconnected;
    c->address = 0;
    // Indexes 0 and 1 are never removed. Any other row carrying the connection's index is erased,
    // including one added through NetSimAddInterface.
    if (c->ifIndex > 1) {
      std::erase_if(s.interfaces, [&](const NetSimInterface& i) { return i.index == c->ifIndex; });
    }
    c->ifIndex = 0;
    return true;
  });
}

bool NetSimSetListed(std::u16string_view name, bool listed) {
  return NetSimEdit([&](NetSimState& s) {
    NetSimConnection* c = s.FindConnection(name);
    if (!c) return false;
    c->listed = listed;
    return true;
  });
}

bool NetSimSetDialFails(std::u16string_view name, bool fails) {
  return NetSimEdit([&](NetSimState& s) {
    NetSimConnection* c = s.FindConnection(name);
    if (!c) return false;
    c->dialFails = fails;
    return true;
  });
}

bool NetSimAddInterface(const NetSimInterface& row) {
  if (row.index == 0) return false;
  std::int64_t now = NetNowMs();
  return NetSimEdit([&](NetSimState& s) {
    if (s.FindInterface(row.index)) return false;
    NetSimInterface copy = row;
    // Growth at the row's rates starts at the moment of the add, whatever sinceMs the caller
    // passed.
    copy.sinceMs = now;
    s.interfaces.push_back(std::move(copy));
    return true;
  });
}

bool NetSimSetCounters(std::uint32_t ifIndex, std::uint64_t in, std::uint64_t out) {
  std::int64_t now = NetNowMs();
  return NetSimEdit([&](NetSimState& s) {
    NetSimInterface* i = s.FindInterface(ifIndex);
    if (!i) return false;
    i->inBase = in;
    i->outBase = out;
    // Resetting sinceMs makes growth restart from the given counters.
    i->sinceMs = now;
    return true;
  });
}

bool NetSimSetRate(std::uint32_t ifIndex, std::uint64_t inPerSecond, std::uint64_t outPerSecond) {
  std::int64_t now = NetNowMs();
  return NetSimEdit([&](NetSimState& s) {
    NetSimInterface* i = s.FindInterface(ifIndex);
    if (!i) return false;
    // Without settling first, the whole time since sinceMs would be recomputed at the new rate.
    // Example: base 0 at rate 1000 for 10 s settles to 10000, and the new rate counts from now.
    Settle(*i, now);
    i->inRate = inPerSecond;
    i->outRate = outPerSecond;
    return true;
  });
}

bool NetSimSetOperStatus(std::uint32_t ifIndex, std::uint32_t operStatus) {
  return NetSimEdit([&](NetSimState& s) {
    NetSimInterface* i = s.FindInterface(ifIndex);
    if (!i) return false;
    i->operStatus = operStatus;
    return true;
  });
}

bool NetSimRemoveInterface(std::uint32_t ifIndex) {
  return NetSimEdit([&](NetSimState& s) {
    // Returns false when no row has the index, so nothing is saved.
    return std::erase_if(s.interfaces, [&](const NetSimInterface& i) { return i.index == ifIndex; }) > 0;
  });
}

namespace {

class SimBackend : public NetBackend {
 public:
  // Unlisted connections are left out. The adapter is the name of the row on the connection's
  // ifIndex, and is left empty when no such row exists.
  bool Connections(std::vector<NetConnectionInfo>& out) override {
    NetSimState s;
    if (!NetSimRead(s)) return false;
    out.clear();
    for (const auto& c : s.connections) {
      if (!c.listed) continue;
      NetConnectionInfo info;
      info.name = c.name;
      info.guid = c.guid;
      info.status = c.status;
      info.address = c.address;
      if (const NetSimInterface* i = s.FindInterface(c.ifIndex)) info.adapter = i->name;
      out.push_back(std::move(info));
    }
    return true;
  }

  bool Interfaces(std::vector<NetInterfaceInfo>& out) override {
    NetSimState s;
    if (!NetSimRead(s)) return false;
    std::int64_t now = NetNowMs();
    out.clear();
    for (const auto& i : s.interfaces) {
      NetInterfaceInfo row;
      row.name = i.name;
      row.index = i.index;
      row.type = i.type;
      // MTU and speed are not stored: loopback (type 24) reports 65536 and 10000000, every other
      // type 1500 and 115200.
      row.mtu = i.type == 24 ? 65536 : 1500;
      row.speed = i.type == 24 ? 10000000 : 115200;
      row.operStatus = i.operStatus;
      // The cast to 32 bits wraps counters at 2^32.
      row.inOctets = static_cast<std::uint32_t>(i.InAt(now));
      row.outOctets = static_cast<std::uint32_t>(i.OutAt(now));
      out.push_back(std::move(row));
    }
    return true;
  }

  bool Addresses(std::vector<NetAddressInfo>& out) override {
    NetSimState s;
    if (!NetSimRead(s)) return false;
    out.clear();
    // Loopback's address always comes first. Each connected connection that has both an address
    // and an interface follows with a host mask.
    out.push_back({0x0100007Fu, 1, 0x000000FFu});  // 127.0.0.1/8 on loopback
    for (const auto& c : s.connections) {
      if (c.address == 0 || c.ifIndex == 0 || c.status != kConnStatusConnected) continue;
      out.push_back({c.address, c.ifIndex, 0xFFFFFFFFu});
    }
    return true;
  }

  // Each call counts as a dial attempt, even for an unknown GUID or a failing connection, and the
  // first connection with the GUID is used. A connection that is already connected keeps its
  // address and interface and reports success. With dialFails set, the failed status is saved and
  // the call returns false.
  bool Dial(const Guid& guid, std::u16string& name, std::uint32_t& status) override {
    status = kConnStatusConnectionFailed;
    std::u16string found;
    bool fails = false, known = false;
    bool ok = NetSimEdit([&](NetSimState& s) {
      ++s.dialAttempts;
      for (auto& c : s.connections) {
        if (!(c.guid == guid)) continue;
        found = c.name;
        known = true;
        if (c.dialFails) {
          fails = true;
          c.status = kConnStatusConnectionFailed;
          return true;
        }
        if (c.status != kConnStatusConnected) {
          if (c.ifIndex == 0) c.ifIndex = s.FreeIndex();
          // An address set earlier, for instance by NetSimConnect, is kept.
          if (c.address == 0) c.address = DialAddress(c.ifIndex);
          if (!s.FindInterface(c.ifIndex)) {
            NetSimInterface row;
            row.index = c.ifIndex;
            row.name = u"ppp" + Utf8ToWide(std::to_string(c.ifIndex));
            row.sinceMs = NetNowMs();
            s.interfaces.push_back(std::move(row));
          }
        }
        c.status = kConnStatusConnected;
        // A successful dial also puts the connection back in the listed set.
        c.listed = true;
        return true;
      }
      return true;  // the attempt is counted even for an unknown GUID
    });
    if (!ok || !known || fails) return false;
    name = found;
    status = kConnStatusConnected;
    return true;
  }

  bool Release(const std::u16string& name) override { return NetSimDisconnect(name); }

 private:
  // 10.64.x.y from the interface index: distinct per interface.
  static std::uint32_t DialAddress(std::uint32_t index) {
    // Builds 10.64.hi.lo in host order from the low 16 bits of the index, then swaps the bytes to
    // network order as stored in the address field. Example: index 3 gives host 0x0A400003 and
    // stores 0x0300400A.
    std::uint32_t host = (10u << 24) | (64u << 16) | (index & 0xFFFFu);
    return ((host & 0xFF) << 24) | ((host & 0xFF00) << 8) | ((host >> 8) & 0xFF00) | (host >> 24);
  }
};

}  // namespace

std::unique_ptr<NetBackend> CreateNetSimBackend() { return std::make_unique<SimBackend>(); }

}  // namespace plat
