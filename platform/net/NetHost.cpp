#include "platform/net/NetHost.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "platform/base/Text.h"
#include "platform/net/NetBackendRegistry.h"
#include "platform/net/NetBackendStore.h"

extern char** environ;

namespace plat {

namespace {

constexpr char kStateFile[] = "host.state";

std::vector<NetHostBaseline> ParseBaselines(std::string_view text) {
  std::vector<NetHostBaseline> out;
  for (const auto& line : NetParseState(text)) {
    const std::string* name = line.Find("name");
    if (line.kind != "base" || !name) continue;
    out.push_back({*name, static_cast<std::uint32_t>(line.Number("index")), line.Number("rx"), line.Number("tx"),
                   line.Number("up") != 0});
  }
  return out;
}

std::string SerializeBaselines(const std::vector<NetHostBaseline>& baselines) {
  std::string out;
  for (const auto& b : baselines) {
    NetAppendStateLine(out, "base",
                       {{"name", b.name},
                        {"index", std::to_string(b.index)},
                        {"rx", std::to_string(b.rxBytes)},
                        {"tx", std::to_string(b.txBytes)},
                        {"up", b.up ? "1" : "0"}});
  }
  return out;
}

// Runs `command` through /bin/sh; true when it exits 0 within `timeoutMs`.
bool RunCommand(const std::u16string& command, const std::u16string& connection, std::uint32_t timeoutMs) {
  std::string cmd = WideToUtf8(command);
  std::string env = "BYTROVE_CONNECTION=" + WideToUtf8(connection);
  std::vector<char*> envp;
  for (char** e = environ; e && *e; ++e)
    if (std::string_view(*e).rfind("BYTROVE_CONNECTION=", 0) != 0) envp.push_back(*e);
  envp.push_back(env.data());
  envp.push_back(nullptr);
  char sh[] = "/bin/sh", dashC[] = "-c";
  char* argv[] = {sh, dashC, cmd.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, envp.data()) != 0) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class HostBackend : public NetBackend {
 public:
  void Start() override {
    std::vector<NetHostSample> samples;
    if (NetHostReadSamples(samples)) Seed(samples);
  }

  bool Connections(std::vector<NetConnectionInfo>& out) override {
    std::vector<NetHostSample> samples;
    if (!Look(samples)) return false;
    Seed(samples);
    std::vector<NetHostBaseline> baselines;
    Baselines(samples, baselines);  // a link that went down and up again starts afresh
    out.clear();
    for (const auto& s : samples) {
      if (NetHostIsLoopback(s)) continue;
      NetConnectionInfo c;
      c.name = Utf8ToWide(s.name);
      c.adapter = c.name;
      c.guid = NetGuidFromName(c.name);
      c.status = NetHostIsConnected(s) ? kConnStatusConnected : kConnStatusDisconnected;
      c.address = NetHostIsConnected(s) ? s.address : 0;
      out.push_back(std::move(c));
    }
    return true;
  }

  bool Interfaces(std::vector<NetInterfaceInfo>& out) override {
    std::vector<NetHostSample> samples;
    if (!Look(samples)) return false;
    // Without the baselines every counter would read zero: no table at all
    // is better (the monitor then keeps the figures it has).
    std::vector<NetHostBaseline> baselines;
    if (!Baselines(samples, baselines)) return false;
    out.clear();
    for (const auto& s : samples) {
      NetInterfaceInfo row;
      row.name = Utf8ToWide(s.name);
      row.index = s.index;
      row.type = NetHostIfType(s);
      row.mtu = s.mtu;
      row.speed = static_cast<std::uint32_t>(std::min<std::uint64_t>(s.speedMbps * 1000000, 0xFFFFFFFFu));
      row.operStatus = NetHostOperStatus(s);
      NetHostRowCounters(s, baselines, row.inOctets, row.outOctets);
      out.push_back(std::move(row));
    }
    return true;
  }

  bool Addresses(std::vector<NetAddressInfo>& out) override {
    std::vector<NetHostSample> samples;
    if (!Look(samples)) return false;
    out.clear();
    for (const auto& s : samples)
      if (s.address != 0) out.push_back({s.address, s.index, s.mask});
    return true;
  }

  bool Dial(const Guid& guid, std::u16string& name, std::uint32_t& status) override {
    const bool dialled = DialNow(guid, name, status);
    ForgetLook();
    return dialled;
  }

  bool Release(const std::u16string& name) override {
    std::u16string command = NetConnectionValue(name, u"ReleaseCommand");
    const bool released = !command.empty() && RunCommand(command, name, kCommandTimeoutMs);
    ForgetLook();
    return released;
  }

 private:
  bool DialNow(const Guid& guid, std::u16string& name, std::uint32_t& status) {
    status = kConnStatusConnectionFailed;
    NetHostSample found;
    if (!FindByGuid(guid, found)) return false;
    name = Utf8ToWide(found.name);
    std::u16string command = NetConnectionValue(name, u"DialCommand");
    if (command.empty() || !RunCommand(command, name, kCommandTimeoutMs)) return false;
    // The command may bring the link up a little later.
    for (int i = 0; i < 50; ++i) {
      NetHostSample now;
      if (FindByGuid(guid, now) && NetHostIsConnected(now)) {
        status = kConnStatusConnected;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  static constexpr std::uint32_t kCommandTimeoutMs = 30000;
  // One look at the host serves the reads of one monitor pass (the status
  // list, then the interface and address tables for each connection, all
  // within a millisecond or two): a look younger than this is handed out
  // again, where each read would otherwise walk sysfs and dump netlink.
  static constexpr std::chrono::milliseconds kLookReuse{100};

  bool Look(std::vector<NetHostSample>& out) {
    std::lock_guard<std::mutex> hold(lookLock_);
    const auto now = std::chrono::steady_clock::now();
    if (lookValid_ && now - lookTime_ < kLookReuse) {
      out = look_;
      return true;
    }
    lookValid_ = NetHostReadSamples(out);
    if (!lookValid_) return false;
    look_ = out;
    lookTime_ = now;
    return true;
  }
  // A dial or a release changes the links: the next read looks again.
  void ForgetLook() {
    std::lock_guard<std::mutex> hold(lookLock_);
    lookValid_ = false;
  }

  bool FindByGuid(const Guid& guid, NetHostSample& out) {
    std::vector<NetHostSample> samples;
    if (!NetHostReadSamples(samples)) return false;
    for (const auto& s : samples) {
      if (!NetHostIsLoopback(s) && NetGuidFromName(Utf8ToWide(s.name)) == guid) {
        out = s;
        return true;
      }
    }
    return false;
  }

  // Registers each interface once per process (values already in the
  // registry are kept).
  void Seed(const std::vector<NetHostSample>& samples) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& s : samples) {
      if (NetHostIsLoopback(s) || seeded_.count(s.name)) continue;
      std::u16string name = Utf8ToWide(s.name);
      if (NetRegisterConnection(name, NetGuidFromName(name), u"Internet", false)) seeded_.insert(s.name);
    }
  }

  // The baselines for these samples; false when the device state cannot be
  // read. The state is written only when a connection came up or went down.
  bool Baselines(const std::vector<NetHostSample>& samples, std::vector<NetHostBaseline>& baselines) {
    std::string path = NetStatePath(kStateFile);
    std::string text;
    if (path.empty() || !NetReadStateFile(path, text)) return false;
    baselines = ParseBaselines(text);
    if (!NetHostApplyBaselines(samples, baselines)) return true;
    NetStateLock lock;
    if (!lock.Held() || !NetReadStateFile(path, text)) return true;
    // Another process may have started these baselines first: apply to its.
    baselines = ParseBaselines(text);
    NetHostApplyBaselines(samples, baselines);
    NetReplaceStateFile(path, SerializeBaselines(baselines));
    return true;
  }

  std::mutex lock_;
  std::set<std::string> seeded_;
  std::mutex lookLock_;
  bool lookValid_ = false;
  std::chrono::steady_clock::time_point lookTime_;
  std::vector<NetHostSample> look_;
};

}  // namespace

std::unique_ptr<NetBackend> CreateNetHostBackend() { return std::make_unique<HostBackend>(); }

}  // namespace plat
