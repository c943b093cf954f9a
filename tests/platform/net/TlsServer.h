// An HTTPS server on 127.0.0.1 for tests, with certificates of the test's
// own made by the openssl command when first needed: a certificate
// authority, a server certificate for 127.0.0.1 signed by it, one for
// another name signed by it, and a self-signed one for 127.0.0.1.
// Header-only; the test program links OpenSSL::SSL.
#pragma once

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <stdlib.h>
#include <sys/time.h>

#include <filesystem>
#include <string>

#include "tests/platform/net/LoopbackServer.h"

namespace testnet {

// Holds the paths of every key and certificate that Make writes into one temporary folder; `ok` is
// true only when every openssl command in Make succeeded, while the paths may be filled in even
// when it is false.
struct TestCertificates {
  std::string dir;
  std::string caFile;  // the authority that signs `good` and `wrongName`
  struct Pair {
    std::string cert, key;
  } good, wrongName, selfSigned;
  bool ok = false;

  // Made once per test program, removed when it ends.
  static const TestCertificates& Get() {
    // A function-local static, so Make runs once, on the first call to Get, and every later call
    // returns the same object.
    static TestCertificates certs = Make();
    return certs;
  }

 private:
  // Success means openssl exited with status 0; its output is sent to /dev/null so it does not mix
  // with the test log.
  static bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

  static TestCertificates Make() {
    TestCertificates c;
    char pattern[] = "/tmp/bytrove-tls-XXXXXX";
    // If the folder cannot be made, the result has empty paths and `ok` stays false.
    if (::mkdtemp(pattern) == nullptr) return c;
    c.dir = pattern;
    // atexit takes a plain function, so the lambda captures nothing and reads the folder from this
    // static instead. The string is constructed before the handler is registered, so it is still
    // alive when the handler runs.
    static std::string removeAtExit;
    removeAtExit = c.dir;
    std::atexit([] { std::filesystem::remove_all(removeAtExit); });
    const std::string d = c.dir + "/";
    // Every key is a new, unencrypted P-256 key, and every certificate is valid for two days.
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2";
    c.caFile = d + "ca.pem";
    c.ok = Run("openssl req -x509" + key + " -keyout " + d + "ca.key -out " + c.caFile + " -subj '/CN=Bytrove Test CA'");
    // Writes an extension file with the given subject name, not-a-CA and server-auth usage, makes
    // a request, then has the authority sign it; -CAcreateserial makes the authority's serial file
    // on first use.
    auto signedPair = [&](const std::string& name, const std::string& altName, Pair& pair) {
      pair = {d + name + ".pem", d + name + ".key"};
      std::FILE* ext = std::fopen((d + name + ".ext").c_str(), "w");
      if (ext == nullptr) return false;
      std::fprintf(ext, "subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n", altName.c_str());
      std::fclose(ext);
      return Run("openssl req -new" + key + " -keyout " + pair.key + " -out " + d + name + ".csr -subj /CN=" + name) &&
             Run("openssl x509 -req -in " + d + name + ".csr -CA " + c.caFile + " -CAkey " + d +
                 "ca.key -CAcreateserial -days 2 -out " + pair.cert + " -extfile " + d + name + ".ext");
    };
    c.ok = c.ok && signedPair("good", "IP:127.0.0.1", c.good) && signedPair("wrong", "DNS:wrong.example", c.wrongName);
    c.selfSigned = {d + "self.pem", d + "self.key"};
    c.ok = c.ok && Run("openssl req -x509" + key + " -keyout " + c.selfSigned.key + " -out " + c.selfSigned.cert +
                       " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1");
    return c;
  }
};

// Runs TLS over a LoopbackServer: on each worker thread, the plain server hands over the raw
// socket, and this class does the handshake, reads the request and gives the handler a Send
// function.
class TlsServer {
 public:
  using Send = std::function<bool(std::string_view)>;
  using Handler = std::function<void(const Send& send, const Request& request, const std::atomic<bool>& stopping)>;

  // readRequest is false because the socket carries TLS records; the request is read only after
  // the handshake.
  TlsServer(Handler handler, const TestCertificates::Pair& pair)
      : ctx_(SSL_CTX_new(TLS_server_method())),
        plain_([this, handler](int fd, const Request&, const std::atomic<bool>& stopping) { Serve(fd, handler, stopping); },
               false) {
    SSL_CTX_use_certificate_chain_file(ctx_, pair.cert.c_str());
    SSL_CTX_use_PrivateKey_file(ctx_, pair.key.c_str(), SSL_FILETYPE_PEM);
  }
  ~TlsServer() = default;  // plain_ (declared last) stops first

  std::string HostPort() const { return plain_.HostPort(); }
  std::string Base() const { return "https://" + HostPort(); }
  std::u16string Url(const std::string& path) const {
    std::string url = Base() + path;
    return std::u16string(url.begin(), url.end());
  }
  int Handshakes() const { return handshakes_; }
  int RefusedHandshakes() const { return refused_; }
  std::vector<Request> Requests() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
  }

 private:
  void Serve(int fd, const Handler& handler, const std::atomic<bool>& stopping) {
    // A receive limit of five seconds makes SSL_accept and SSL_read fail on a silent client
    // instead of blocking a worker that the plain server's destructor joins.
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    // The socket itself is closed by LoopbackServer::Serve after this returns.
    if (SSL_accept(ssl) <= 0) {
      ++refused_;
      SSL_free(ssl);
      return;
    }
    ++handshakes_;
    Request request;
    if (ReadTlsRequest(ssl, request)) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(request);
      }
      handler(
          [ssl](std::string_view text) {
            while (!text.empty()) {
              int n = SSL_write(ssl, text.data(), static_cast<int>(text.size()));
              if (n <= 0) return false;
              text.remove_prefix(static_cast<std::size_t>(n));
            }
            return true;
          },
          request, stopping);
      // close_notify is sent only after a handshake and a complete request; every other path just
      // frees the connection.
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
  }

  // Reads a request the same way ReadRequest does, but through the TLS layer. Bytes that arrive
  // past the Content-Length stay in the body.
  static bool ReadTlsRequest(SSL* ssl, Request& out) {
    std::string data;
    char buf[4096];
    std::size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
      int n = SSL_read(ssl, buf, sizeof buf);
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
      int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) return false;
      out.body.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  struct CtxFree {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
  };
  SSL_CTX* ctx_;
  // Declared after ctx_, so ctx_ is already set when this takes ownership, and the context is
  // freed when the server is destroyed.
  std::unique_ptr<SSL_CTX, CtxFree> owner_{ctx_};
  std::atomic<int> handshakes_{0}, refused_{0};
  std::mutex lock_;
  std::vector<Request> requests_;
  LoopbackServer plain_;  // last: destroyed first, so no connection outlives the rest
};

// A handler that answers every request with the same raw bytes.
inline TlsServer::Handler TlsReply(std::string raw) {
  return [raw](const TlsServer::Send& send, const Request&, const std::atomic<bool>&) { send(raw); };
}

}  // namespace testnet
