// A TCP connection for the HTTP client, with time-outs on every wait.
//
// Waits are cut into short slices so that a transfer on a thread its owner
// has abandoned (plat::Thread::Abandon) gives up within a fraction of a
// second instead of waiting out its time-out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat::http {

class Socket {
 public:
  // Resolves the host and connects to its first address that answers within
  // connectMs. Null on failure.
  static std::unique_ptr<Socket> Connect(const std::string& host, std::uint16_t port,
                                         std::uint32_t connectMs);
  ~Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Sends every byte; false on reset, time-out or abandon.
  bool SendAll(const void* data, std::size_t size, std::uint32_t timeoutMs);
  // Bytes received (> 0), 0 when the peer closed in order, -1 on reset,
  // time-out (no byte for timeoutMs) or abandon.
  long Receive(void* buffer, std::size_t size, std::uint32_t timeoutMs);

 private:
  explicit Socket(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace plat::http
