// Test servers on 127.0.0.1: a tiny HTTP server whose every connection is
// answered by a handler of the test's own, and a forwarding proxy built on
// it. Header-only so that any test program can include it.
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testnet {

inline bool SendText(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Closes with a reset instead of an orderly close.
inline void Reset(int fd) {
  linger l{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

// A request as the server read it: the head (through the empty line) and the
// body of its Content-Length.
struct Request {
  std::string head;
  std::string body;
  std::string Line() const { return head.substr(0, head.find("\r\n")); }
  bool HasHeader(std::string_view line) const { return head.find("\r\n" + std::string(line) + "\r\n") != std::string::npos; }
};

inline bool ReadRequest(int fd, Request& out) {
  std::string data;
  char buf[4096];
  std::size_t headEnd;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    data.append(buf, static_cast<std::size_t>(n));
  }
  out.head = data.substr(0, headEnd + 4);
  std::size_t length = 0;
  for (const char* name : {"Content-Length: ", "content-length: "}) {
    std::size_t at = out.head.find(name);
    if (at != std::string::npos) length = std::stoul(out.head.substr(at + std::strlen(name)));
  }
  out.body = data.substr(headEnd + 4);
  while (out.body.size() < length) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    out.body.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

class LoopbackServer {
 public:
  // Called on a thread of its own for each connection, after its request
  // was read; the connection is closed when it returns. `stopping` turns
  // true when the server is being destroyed: endless handlers watch it.
  using Handler = std::function<void(int fd, const Request& request, const std::atomic<bool>& stopping)>;

  explicit LoopbackServer(Handler handler, bool readRequest = true)
      : handler_(std::move(handler)), readRequest_(readRequest) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~LoopbackServer() {
    stopping_ = true;
    acceptor_.join();
    for (auto& t : workers_) t.join();
    ::close(listen_);
  }

  std::uint16_t Port() const { return port_; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::u16string Url(const std::string& path) const {
    std::string url = "http://" + HostPort() + path;
    return std::u16string(url.begin(), url.end());
  }
  int Connections() const { return connections_; }
  std::vector<Request> Requests() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
  }

 private:
  void AcceptLoop() {
    while (!stopping_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++connections_;
      workers_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    Request request;
    bool ok = !readRequest_ || ReadRequest(fd, request);
    if (ok) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(request);
      }
      handler_(fd, request, stopping_);
    }
    ::close(fd);
  }

  Handler handler_;
  bool readRequest_;
  int listen_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
  std::mutex lock_;
  std::vector<Request> requests_;
};

// A handler that answers every request with the same raw bytes.
inline LoopbackServer::Handler Reply(std::string raw) {
  return [raw](int fd, const Request&, const std::atomic<bool>&) { SendText(fd, raw); };
}

inline std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Pipes bytes both ways between two connections until either side closes.
inline void Splice(int a, int b, const std::atomic<bool>& stopping) {
  char buf[4096];
  while (!stopping) {
    pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    if (::poll(p, 2, 20) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
      if (n <= 0 || !SendText(i == 0 ? b : a, std::string_view(buf, static_cast<std::size_t>(n)))) return;
    }
  }
}

// A forwarding proxy: takes "GET http://host:port/path HTTP/1.1", sends the
// request in origin form to that server and pipes the answer back; a
// "CONNECT host:port" opens a tunnel to that server.
inline LoopbackServer::Handler Forwarder() {
  return [](int fd, const Request& request, const std::atomic<bool>& stopping) {
    std::string line = request.Line();
    std::size_t s1 = line.find(' '), s2 = line.rfind(' ');
    std::string target = line.substr(s1 + 1, s2 - s1 - 1);
    if (line.rfind("CONNECT ", 0) == 0) {
      std::size_t colon = target.rfind(':');
      addrinfo hints{}, *ai = nullptr;
      hints.ai_socktype = SOCK_STREAM;
      if (::getaddrinfo(target.substr(0, colon).c_str(), target.substr(colon + 1).c_str(), &hints, &ai) != 0) return;
      int up = ::socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
      bool connected = ::connect(up, ai->ai_addr, ai->ai_addrlen) == 0;
      ::freeaddrinfo(ai);
      if (connected && SendText(fd, "HTTP/1.1 200 Connection established\r\n\r\n")) Splice(fd, up, stopping);
      ::close(up);
      return;
    }
    if (target.rfind("http://", 0) != 0) return (void)SendText(fd, "HTTP/1.1 400 Bad\r\n\r\n");
    std::string rest = target.substr(7);
    std::size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash), path = slash == std::string::npos ? "/" : rest.substr(slash);
    std::size_t colon = authority.find(':');
    std::string host = authority.substr(0, colon);
    std::string port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
    addrinfo hints{}, *ai = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &ai) != 0) return;
    int up = ::socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool connected = ::connect(up, ai->ai_addr, ai->ai_addrlen) == 0;
    ::freeaddrinfo(ai);
    if (connected) {
      SendText(up, line.substr(0, s1 + 1) + path + line.substr(s2) + request.head.substr(line.size()) + request.body);
      char buf[4096];
      ssize_t n;
      while ((n = ::recv(up, buf, sizeof buf, 0)) > 0) SendText(fd, std::string_view(buf, static_cast<std::size_t>(n)));
    } else {
      SendText(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    }
    ::close(up);
  };
}

// A port on 127.0.0.1 where nothing listens (bound, then released).
inline std::uint16_t ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace testnet
