// The simulated device's network: connections, their statuses and addresses,
// interface rows and counters, kept as device state (ROOT/.net/sim.state) so
// that the device tool, the tests and the program see one device. Every
// change runs under the writer lock; counters may grow at a rate, computed
// when read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/ConnMgr.h"
#include "platform/net/NetBackend.h"

namespace plat {

struct NetSimConnection {
  std::u16string name;
  Guid guid;
  std::uint32_t status = kConnStatusDisconnected;
  bool listed = true;         // false: absent from the Connection Manager's list
  std::uint32_t address = 0;  // network order
  std::uint32_t ifIndex = 0;  // interface carrying it; 0 = none
  bool dialFails = false;     // a dial attempt ends in kConnStatusConnectionFailed
};

struct NetSimInterface {
  std::uint32_t index = 0;
  std::uint32_t type = 23;        // PPP, as a dial-up interface
  std::uint32_t operStatus = 5;   // operational
  std::u16string name;
  std::uint64_t inBase = 0;       // counters at sinceMs
  std::uint64_t outBase = 0;
  std::uint64_t inRate = 0;       // bytes per second
  std::uint64_t outRate = 0;
  std::int64_t sinceMs = 0;

  // Counters at `nowMs`, unwrapped.
  std::uint64_t InAt(std::int64_t nowMs) const;
  std::uint64_t OutAt(std::int64_t nowMs) const;
};

struct NetSimState {
  std::uint64_t generation = 0;  // bumped by every change
  std::uint64_t dialAttempts = 0;  // calls that reached the simulated dialler
  std::vector<NetSimConnection> connections;
  std::vector<NetSimInterface> interfaces;  // loopback (index 1) is there from the start

  NetSimConnection* FindConnection(std::u16string_view name);
  NetSimInterface* FindInterface(std::uint32_t index);
  std::uint32_t FreeIndex() const;
};

// Reads the state (a fresh device when no state was written yet).
bool NetSimRead(NetSimState& out);
// Runs `edit` under the writer lock and saves when it returns true.
bool NetSimEdit(const std::function<bool(NetSimState&)>& edit);
// Forgets the state: a fresh device.
bool NetSimReset();

// The operations of the device tool and the tests.
// Adds a connection (disconnected) and its registry entries: the
// "Connections" subkey of the simulated provider, "ConnectionGUID" (given or
// made from the name) and "DestId" of the destination network `destination`
// (created with a fresh DestId when missing). An empty destination writes no
// "DestId". False when the name is empty, holds control characters or
// exists.
bool NetSimAddConnection(std::u16string_view name, const Guid* guid = nullptr,
                         std::u16string_view destination = u"Internet");
// Connected with this address on interface `ifIndex` (0: a new index); the
// interface row is created with zero counters when missing.
bool NetSimConnect(std::u16string_view name, std::uint32_t address, std::uint32_t ifIndex = 0);
// Status only (connected, connecting, disconnected or any other value).
bool NetSimSetStatus(std::u16string_view name, std::uint32_t status);
// Disconnected, address cleared, its interface row removed.
bool NetSimDisconnect(std::u16string_view name);
// Listed or absent from the status list.
bool NetSimSetListed(std::u16string_view name, bool listed);
bool NetSimSetDialFails(std::u16string_view name, bool fails);
// Interface rows.
bool NetSimAddInterface(const NetSimInterface& row);
bool NetSimSetCounters(std::uint32_t ifIndex, std::uint64_t in, std::uint64_t out);
bool NetSimSetRate(std::uint32_t ifIndex, std::uint64_t inPerSecond, std::uint64_t outPerSecond);
bool NetSimSetOperStatus(std::uint32_t ifIndex, std::uint32_t operStatus);
bool NetSimRemoveInterface(std::uint32_t ifIndex);

std::unique_ptr<NetBackend> CreateNetSimBackend();

}  // namespace plat
