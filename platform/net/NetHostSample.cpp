// Reading the machine's interfaces: /sys/class/net for the kernel's 64-bit
// counters and link state, getifaddrs for the IPv4 addresses.
#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/net/NetHost.h"

namespace plat {

namespace {

constexpr char kSysNet[] = "/sys/class/net/";

// The attribute files stay open from one look to the next: a read at
// offset 0 gives the kernel's value of the moment without walking the path
// again (a look a second, seven files an interface). A file of an interface
// that went away fails to read and is opened anew; a machine with very many
// interfaces keeps only the first few open.
constexpr std::size_t kFilesKept = 64;
std::mutex g_filesLock;
std::map<std::string, int> g_files;

int OpenAttribute(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

ssize_t ReadAttribute(const std::string& path, char* buffer, std::size_t size) {
  std::lock_guard<std::mutex> hold(g_filesLock);
  auto it = g_files.find(path);
  if (it != g_files.end()) {
    ssize_t n = pread(it->second, buffer, size, 0);
    if (n >= 0) return n;
    close(it->second);
    g_files.erase(it);
  }
  int fd = OpenAttribute(path);
  if (fd < 0) return -1;
  ssize_t n = pread(fd, buffer, size, 0);
  if (n >= 0 && g_files.size() < kFilesKept)
    g_files.emplace(path, fd);
  else
    close(fd);
  return n;
}

// Files of interfaces no longer listed are closed.
void KeepFilesOf(const std::vector<NetHostSample>& listed) {
  std::lock_guard<std::mutex> hold(g_filesLock);
  std::erase_if(g_files, [&](const auto& file) {
    const std::string_view rest = std::string_view(file.first).substr(sizeof kSysNet - 1);
    const std::string_view name = rest.substr(0, rest.find('/'));
    if (std::any_of(listed.begin(), listed.end(), [&](const NetHostSample& s) { return s.name == name; }))
      return false;
    close(file.second);
    return true;
  });
}

bool ReadLine(const std::string& path, std::string& out) {
  char buffer[128] = {};
  ssize_t n = ReadAttribute(path, buffer, sizeof buffer - 1);
  if (n <= 0) return false;
  out.assign(buffer, static_cast<std::size_t>(n));
  out.erase(std::min(out.size(), out.find_first_of("\r\n")));
  return true;
}

std::uint64_t ReadNumber(const std::string& path, int base = 10) {
  std::string text;
  if (!ReadLine(path, text) || text.empty()) return 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, base);
  return v < 0 ? 0 : static_cast<std::uint64_t>(v);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

bool NetHostReadSamples(std::vector<NetHostSample>& out) {
  out.clear();
  DIR* dir = opendir(kSysNet);
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    NetHostSample s;
    s.name = e->d_name;
    std::string base = std::string(kSysNet) + s.name + "/";
    s.index = static_cast<std::uint32_t>(ReadNumber(base + "ifindex"));
    if (s.index == 0) continue;  // vanished meanwhile
    s.arpType = static_cast<std::uint32_t>(ReadNumber(base + "type"));
    s.flags = static_cast<std::uint32_t>(ReadNumber(base + "flags", 16));
    ReadLine(base + "operstate", s.operState);
    s.mtu = static_cast<std::uint32_t>(ReadNumber(base + "mtu"));
    s.speedMbps = ReadNumber(base + "speed");
    s.wireless = Exists(base + "wireless");
    s.rxBytes = ReadNumber(base + "statistics/rx_bytes");
    s.txBytes = ReadNumber(base + "statistics/tx_bytes");
    out.push_back(std::move(s));
  }
  closedir(dir);
  KeepFilesOf(out);

  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_addr || !a->ifa_name) continue;
      if (a->ifa_addr->sa_family == AF_PACKET) {
        // These flags carry IFF_RUNNING, which the sysfs file leaves out.
        for (auto& s : out)
          if (s.name == a->ifa_name) s.flags = a->ifa_flags;
        continue;
      }
      if (a->ifa_addr->sa_family != AF_INET) continue;
      for (auto& s : out) {
        if (s.name != a->ifa_name || s.address != 0) continue;
        s.address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
        if (a->ifa_netmask) s.mask = reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr;
      }
    }
    freeifaddrs(list);
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
  return true;
}

bool NetHostIsLoopback(const NetHostSample& s) { return (s.flags & IFF_LOOPBACK) != 0 || s.arpType == 772; }

bool NetHostIsConnected(const NetHostSample& s) {
  return (s.flags & IFF_UP) && (s.flags & IFF_RUNNING) && s.address != 0;
}

std::uint32_t NetHostIfType(const NetHostSample& s) {
  if (NetHostIsLoopback(s)) return 24;
  if (s.wireless) return 71;
  switch (s.arpType) {
    case 1: return 6;      // Ethernet (veth, bridges, wired)
    case 512: return 23;   // PPP
    case 768: case 769: case 776: case 778: case 823: return 131;  // tunnels
    default: return 1;
  }
}

std::uint32_t NetHostOperStatus(const NetHostSample& s) {
  if (!(s.flags & IFF_UP)) return 2;                 // disconnected
  if (s.operState == "up") return 5;                 // operational
  if (s.operState == "dormant") return 3;            // connecting
  if (s.operState == "unknown") return (s.flags & IFF_RUNNING) ? 5 : 2;
  if (s.operState == "notpresent") return 0;
  if (s.operState == "testing") return 1;
  return 2;                                          // down, lowerlayerdown
}

bool NetHostApplyBaselines(const std::vector<NetHostSample>& samples, std::vector<NetHostBaseline>& baselines) {
  // An interface that is gone starts afresh if it comes back; forgetting it
  // keeps the state file from growing with every short-lived interface.
  bool changed = std::erase_if(baselines, [&](const NetHostBaseline& b) {
                   return std::none_of(samples.begin(), samples.end(), [&](const auto& s) { return s.name == b.name; });
                 }) > 0;
  for (const auto& s : samples) {
    auto it = std::find_if(baselines.begin(), baselines.end(), [&](const auto& b) { return b.name == s.name; });
    bool connected = NetHostIsConnected(s);
    if (it == baselines.end()) {
      if (!connected) continue;
      baselines.push_back({s.name, s.index, s.rxBytes, s.txBytes, true});
      changed = true;
      continue;
    }
    if (connected) {
      bool fresh = !it->up || it->index != s.index || s.rxBytes < it->rxBytes || s.txBytes < it->txBytes;
      if (fresh) {
        *it = {s.name, s.index, s.rxBytes, s.txBytes, true};
        changed = true;
      }
    } else if (it->up) {
      it->up = false;
      changed = true;
    }
  }
  return changed;
}

std::uint32_t NetHostRelative(std::uint64_t now, std::uint64_t base) {
  return static_cast<std::uint32_t>(now - base);
}

void NetHostRowCounters(const NetHostSample& s, const std::vector<NetHostBaseline>& baselines,
                        std::uint32_t& inOctets, std::uint32_t& outOctets) {
  inOctets = outOctets = 0;
  auto b = std::find_if(baselines.begin(), baselines.end(), [&](const auto& x) { return x.name == s.name; });
  if (b == baselines.end() || b->index != s.index || s.rxBytes < b->rxBytes || s.txBytes < b->txBytes) return;
  inOctets = NetHostRelative(s.rxBytes, b->rxBytes);
  outOctets = NetHostRelative(s.txBytes, b->txBytes);
}

}  // namespace plat
