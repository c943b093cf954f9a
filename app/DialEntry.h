// A connection the user dialled or hung up from the program, with the
// Connection Manager handle the dial obtained. The handle keeps the
// connection wanted; destroying the entry gives it back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/net/ConnMgr.h"

struct DialEntry {
  explicit DialEntry(std::u16string connectionName) : name(std::move(connectionName)) {}
  ~DialEntry();
  DialEntry(const DialEntry&) = delete;
  DialEntry& operator=(const DialEntry&) = delete;

  std::u16string name;
  plat::ConnHandle handle = nullptr;
  // When the last release went out (tick count), while the monitor may not
  // have seen the connection go yet; cleared once that time has passed.
  bool settling = false;
  std::uint32_t releasedAt = 0;
};
