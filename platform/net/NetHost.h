// The host's network as the device's: every interface of the machine is an
// interface row, every one that is not loopback a connection named after it.
// A connection is connected while its interface is up and running with an
// IPv4 address. Octet counters count from the moment the connection came up
// (as a dial-up interface created with the session would), wrapping at 2^32,
// and keep the last session's figures while it is down;
// those moments are device state (ROOT/.net/host.state) so that every
// process reports the same figures.
//
// Dial and release run the commands in the connection's registry values
// "DialCommand" and "ReleaseCommand" (through /bin/sh, with BYTROVE_CONNECTION
// set to the connection's name); without one the call fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/NetBackend.h"

namespace plat {

// One interface as the kernel shows it.
struct NetHostSample {
  std::string name;
  std::uint32_t index = 0;
  std::uint32_t arpType = 0;  // ARPHRD_*
  std::uint32_t flags = 0;    // IFF_*
  std::string operState;      // "up", "down", "unknown", ...
  std::uint32_t mtu = 0;
  std::uint64_t speedMbps = 0;
  bool wireless = false;
  std::uint64_t rxBytes = 0;
  std::uint64_t txBytes = 0;
  std::uint32_t address = 0;  // first IPv4 address, network order
  std::uint32_t mask = 0;
};

// Where a connection's counters start.
struct NetHostBaseline {
  std::string name;
  std::uint32_t index = 0;
  std::uint64_t rxBytes = 0;
  std::uint64_t txBytes = 0;
  bool up = false;  // the connection was connected when last seen
};

bool NetHostIsLoopback(const NetHostSample& s);
bool NetHostIsConnected(const NetHostSample& s);
std::uint32_t NetHostIfType(const NetHostSample& s);
std::uint32_t NetHostOperStatus(const NetHostSample& s);

// Starts a baseline for each connection that came up (or whose kernel
// counters went backwards: the interface was made anew), marks the ones that
// went down. True when anything changed.
bool NetHostApplyBaselines(const std::vector<NetHostSample>& samples, std::vector<NetHostBaseline>& baselines);
// A counter relative to its baseline, wrapped at 2^32.
std::uint32_t NetHostRelative(std::uint64_t now, std::uint64_t base);
// The octet counters of an interface row, given the baselines already
// applied to this sample: relative to the connection's last coming up, also
// once it has gone down again (a status read a moment before the link
// dropped must not be followed by zeros); zero for an interface that has no
// baseline or is not the one the baseline was taken on.
void NetHostRowCounters(const NetHostSample& s, const std::vector<NetHostBaseline>& baselines,
                        std::uint32_t& inOctets, std::uint32_t& outOctets);

// /sys/class/net and getifaddrs. False when the machine's interfaces cannot
// be listed.
bool NetHostReadSamples(std::vector<NetHostSample>& out);

std::unique_ptr<NetBackend> CreateNetHostBackend();

}  // namespace plat
