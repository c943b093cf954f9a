// Device state of the network backends: small text files in a hidden folder
// of the device root, shared by every process. Writers hold an exclusive
// flock on a lock file for their read-modify-write and replace the file by
// rename, so readers never see half a file and need no lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// ROOT/.net/<file>; the folder is created when missing. Empty on failure.
std::string NetStatePath(std::string_view file);

// Holds the exclusive writer lock for its scope.
class NetStateLock {
 public:
  NetStateLock();
  ~NetStateLock();
  NetStateLock(const NetStateLock&) = delete;
  NetStateLock& operator=(const NetStateLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The whole file; false when it cannot be read (a missing file reads as
// empty and true).
bool NetReadStateFile(const std::string& path, std::string& out);
// The rest of an open file, from its current position.
bool NetReadDescriptor(int fd, std::string& out);
// Write to a temporary file beside it, then rename over it.
bool NetReplaceStateFile(const std::string& path, std::string_view content);

// Tab-separated lines of "kind" followed by key=value fields.
struct NetStateLine {
  std::string kind;
  std::vector<std::pair<std::string, std::string>> fields;
  const std::string* Find(std::string_view key) const;
  std::uint64_t Number(std::string_view key, std::uint64_t fallback = 0) const;
};
std::vector<NetStateLine> NetParseState(std::string_view text);
// Appends one line; values must hold no tab, CR or LF (names are checked by
// the callers before they reach the file).
void NetAppendStateLine(std::string& out, std::string_view kind,
                        const std::vector<std::pair<std::string, std::string>>& fields);

// Milliseconds of the wall clock. Tests stop it at a moment of their own
// (0 lets it run again).
std::int64_t NetNowMs();
void NetSetClockForTest(std::int64_t ms);

// Dotted IPv4 text <-> network-order address.
bool NetParseIpv4(std::string_view text, std::uint32_t& out);
std::string NetIpv4Text(std::uint32_t address);

}  // namespace plat
