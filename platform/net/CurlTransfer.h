// One HTTP exchange on libcurl, driven by its reader: the caller pulls the
// response head and then the body piece by piece, and nothing runs between
// its calls. Each wait is cut into slices of 0.1 s, so a transfer on a
// thread its owner has abandoned (plat::Thread::Abandon) gives up within
// one slice.
//
// Memory stays bounded whatever the server sends: libcurl is paused while
// more than kMaxBuffered bytes wait for the reader.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::net {

struct TransferRequest {
  std::string url;  // absolute http:// or https:// URL, escaped (EscapeUrl)
  std::string agent;
  bool direct = false;  // never through a proxy; otherwise http_proxy, https_proxy, no_proxy
  std::uint32_t connectMs = 20000;  // name look-up and connect (TLS included)
  std::uint32_t receiveMs = 30000;  // longest wait for the server's next bytes
  std::string verb = "GET";
  bool http10 = false;
  std::vector<std::string> headers;  // whole header lines without CRLF
  std::string body;
  bool withBody = false;
  bool followRedirects = true;
  int maxRedirects = 5;
  bool connectOnly = false;  // only connect (through the proxy, TLS checked), send nothing
};

class Transfer {
 public:
  static constexpr std::size_t kMaxBuffered = 256 * 1024;

  // Null when libcurl refuses the request (a malformed URL, another scheme).
  static std::unique_ptr<Transfer> Start(const TransferRequest& request);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Runs until the final response head is in (its first body bytes came or
  // the transfer ended). False when no usable response came: unreachable,
  // certificate refused, malformed head, redirects running away, time-out,
  // abandon. A connect-only transfer: true once it is connected.
  bool AwaitResponse();

  long Status() const;
  // The length the final response declared; -1 when it declared none.
  std::int64_t DeclaredLength() const;

  // Body bytes: > 0 given, 0 the body is complete, -1 it broke off (reset,
  // short of its declared length, time-out, too slow, abandon).
  long Read(char* buffer, std::size_t size);

 private:
  using Clock = std::chrono::steady_clock;

  Transfer() = default;
  void Pump();  // one step of libcurl, waiting at most one slice
  void Finish(int code);

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static int OnProgress(void* self, std::int64_t, std::int64_t, std::int64_t, std::int64_t uploaded);

  void* multi_ = nullptr;
  void* easy_ = nullptr;
  void* headerList_ = nullptr;
  std::string body_;  // the request body, alive for the whole transfer
  bool connectOnly_ = false;

  std::string data_;  // body bytes waiting for the reader, from pos_
  std::size_t pos_ = 0;
  bool paused_ = false;
  bool bodyStarted_ = false;
  bool done_ = false;
  int result_ = 0;
  std::uint32_t receiveMs_ = 30000;
  Clock::time_point lastActivity_;
  std::int64_t uploaded_ = 0;
};

// The URL with every byte that cannot stand in a request line (controls,
// space, bytes of non-ASCII characters) as %XX; everything else, '%'
// included, kept as the caller wrote it, as a browser would send it.
std::string EscapeUrl(std::string_view url);

}  // namespace plat::net
