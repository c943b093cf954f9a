#include "platform/net/Internet.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "platform/base/Text.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpSocket.h"
#include "platform/net/HttpUrl.h"

namespace plat {

struct InternetObject {
  enum class Kind { Session, Connection, Request };
  explicit InternetObject(Kind k) : kind(k) {}

  Kind kind;
  // Carried down from the session to every handle made from it.
  std::string agent;
  bool viaProxy = false;
  std::string proxyHost;
  std::uint16_t proxyPort = 0;
  std::uint32_t connectMs = 0, receiveMs = 0;

  // Connection and request: the server.
  std::string host;
  std::uint16_t port = kInternetDefaultHttpPort;
  std::unique_ptr<http::Socket> socket;  // a connection's socket waits for its first request

  // Request.
  std::string verb, target, version;
  std::uint32_t flags = 0;
  bool sent = false;
  std::unique_ptr<http::ResponseReader> response;
};

namespace {

constexpr std::uint32_t kDefaultConnectMs = 20000;
constexpr std::uint32_t kDefaultReceiveMs = 30000;
std::atomic<std::uint32_t> g_connectMs{kDefaultConnectMs};
std::atomic<std::uint32_t> g_receiveMs{kDefaultReceiveMs};

// Live handles, so that a stale or foreign pointer is refused, not followed.
std::mutex g_handlesLock;
std::unordered_set<InternetObject*> g_handles;

HInternet Register(std::unique_ptr<InternetObject> object) {
  std::lock_guard<std::mutex> guard(g_handlesLock);
  g_handles.insert(object.get());
  return object.release();
}

InternetObject* Lookup(HInternet handle, InternetObject::Kind kind) {
  std::lock_guard<std::mutex> guard(g_handlesLock);
  if (handle == nullptr || !g_handles.count(handle) || handle->kind != kind) return nullptr;
  return handle;
}

std::unique_ptr<InternetObject> Child(const InternetObject& parent, InternetObject::Kind kind) {
  auto child = std::make_unique<InternetObject>(kind);
  child->agent = parent.agent;
  child->viaProxy = parent.viaProxy;
  child->proxyHost = parent.proxyHost;
  child->proxyPort = parent.proxyPort;
  child->connectMs = parent.connectMs;
  child->receiveMs = parent.receiveMs;
  child->host = parent.host;
  child->port = parent.port;
  return child;
}

std::unique_ptr<http::Socket> ConnectFor(const InternetObject& o) {
  return o.viaProxy ? http::Socket::Connect(o.proxyHost, o.proxyPort, o.connectMs)
                    : http::Socket::Connect(o.host, o.port, o.connectMs);
}

// Extra header lines as the caller gave them, each ending in CRLF.
std::string HeaderLines(std::u16string_view headers) {
  std::string text = WideToUtf8(headers);
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out += line + "\r\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Sends the request head and body on the request's socket and reads the
// response head.
bool Exchange(InternetObject& r, const std::string& extraHeaders, const void* body,
              std::uint32_t length, bool withLength) {
  std::string requestTarget = r.target;
  if (r.viaProxy) requestTarget = "http://" + http::HostHeader(r.host, r.port) + r.target;
  std::string head = r.verb + " " + requestTarget + " " + r.version + "\r\n";
  head += "Host: " + http::HostHeader(r.host, r.port) + "\r\n";
  head += "User-Agent: " + r.agent + "\r\n";
  head += "Accept: */*\r\n";
  if (r.flags & (kInternetFlagReload | kInternetFlagNoCacheWrite)) {
    head += "Cache-Control: no-cache\r\nPragma: no-cache\r\n";
  }
  if (withLength) head += "Content-Length: " + std::to_string(length) + "\r\n";
  head += "Connection: close\r\n";
  head += extraHeaders;
  head += "\r\n";
  if (!r.socket->SendAll(head.data(), head.size(), r.receiveMs)) return false;
  if (length > 0 && !r.socket->SendAll(body, length, r.receiveMs)) return false;
  http::Socket* socket = r.socket.get();
  std::uint32_t receiveMs = r.receiveMs;
  r.response = std::make_unique<http::ResponseReader>(
      [socket, receiveMs](char* buffer, std::size_t size) { return socket->Receive(buffer, size, receiveMs); });
  return r.response->ReadHead(r.verb == "HEAD");
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

HInternet InternetOpen(std::u16string_view agent, InternetAccess access) {
  if (agent.empty()) return nullptr;
  auto session = std::make_unique<InternetObject>(InternetObject::Kind::Session);
  session->agent = WideToUtf8(agent);
  std::erase_if(session->agent, [](char c) { return c == '\r' || c == '\n'; });
  session->connectMs = g_connectMs;
  session->receiveMs = g_receiveMs;
  if (access == InternetAccess::Preconfigured) {
    session->viaProxy = http::ProxyFromEnvironment(session->proxyHost, session->proxyPort);
  }
  return Register(std::move(session));
}

HInternet InternetOpenUrl(HInternet internet, std::u16string_view url, std::u16string_view headers,
                          std::uint32_t flags) {
  InternetObject* session = Lookup(internet, InternetObject::Kind::Session);
  if (session == nullptr) return nullptr;
  std::string current = WideToUtf8(url);
  std::string extra = HeaderLines(headers);
  for (int redirects = 0;; ++redirects) {
    http::Url parsed;
    if (!http::ParseUrl(current, parsed)) return nullptr;
    auto request = Child(*session, InternetObject::Kind::Request);
    request->host = parsed.host;
    request->port = parsed.port;
    request->verb = "GET";
    request->target = parsed.target;
    request->version = "HTTP/1.1";
    request->flags = flags;
    request->socket = ConnectFor(*request);
    if (!request->socket || !Exchange(*request, extra, nullptr, 0, false)) return nullptr;
    request->sent = true;
    const int status = request->response->Status();
    const std::string* location = request->response->Header("Location");
    if (IsRedirect(status) && location != nullptr) {
      std::string next = http::ResolveLocation(parsed, *location);
      http::Url probe;
      if (!next.empty() && http::ParseUrl(next, probe)) {
        if (redirects == kInternetMaxRedirects) return nullptr;
        current = next;
        continue;
      }
    }
    return Register(std::move(request));
  }
}

bool InternetReadFile(HInternet request, void* buffer, std::uint32_t size, std::uint32_t& read) {
  read = 0;
  InternetObject* r = Lookup(request, InternetObject::Kind::Request);
  if (r == nullptr || !r->response || (buffer == nullptr && size > 0)) return false;
  long n = r->response->ReadBody(static_cast<char*>(buffer), size);
  if (n < 0) return false;
  read = static_cast<std::uint32_t>(n);
  return true;
}

HInternet InternetConnect(HInternet internet, std::u16string_view server, std::uint16_t port,
                          std::u16string_view /*user*/, std::u16string_view /*password*/,
                          InternetService service, std::uint32_t /*flags*/) {
  InternetObject* session = Lookup(internet, InternetObject::Kind::Session);
  if (session == nullptr || service != InternetService::Http) return nullptr;
  auto connection = Child(*session, InternetObject::Kind::Connection);
  if (!http::ParseHostPort(WideToUtf8(server), port == 0 ? kInternetDefaultHttpPort : port,
                           connection->host, connection->port)) {
    return nullptr;
  }
  connection->socket = ConnectFor(*connection);
  if (!connection->socket) return nullptr;
  return Register(std::move(connection));
}

HInternet HttpOpenRequest(HInternet connection, std::u16string_view verb,
                          std::u16string_view objectName, std::u16string_view version,
                          std::u16string_view /*referrer*/, std::uint32_t flags) {
  InternetObject* c = Lookup(connection, InternetObject::Kind::Connection);
  if (c == nullptr) return nullptr;
  auto request = Child(*c, InternetObject::Kind::Request);
  request->verb = verb.empty() ? "GET" : WideToUtf8(verb);
  for (char ch : request->verb) {
    if (ch <= ' ' || ch >= 0x7F) return nullptr;
  }
  const std::string escaped = http::EscapeTarget(WideToUtf8(objectName));
  if (escaped.empty() || escaped.front() != '/') request->target.push_back('/');
  request->target += escaped;
  request->version = version.empty() ? "HTTP/1.1" : WideToUtf8(version);
  if (request->version != "HTTP/1.0" && request->version != "HTTP/1.1") return nullptr;
  request->flags = flags;
  // The connection's socket serves its first request; later ones connect anew.
  request->socket = std::move(c->socket);
  return Register(std::move(request));
}

bool HttpSendRequest(HInternet request, std::u16string_view headers, const void* body,
                     std::uint32_t length) {
  InternetObject* r = Lookup(request, InternetObject::Kind::Request);
  if (r == nullptr || r->sent || (body == nullptr && length > 0)) return false;
  r->sent = true;
  if (!r->socket) r->socket = ConnectFor(*r);
  if (!r->socket) return false;
  bool withLength = length > 0 || r->verb == "POST" || r->verb == "PUT";
  return Exchange(*r, HeaderLines(headers), body, length, withLength);
}

bool InternetCloseHandle(HInternet handle) {
  {
    std::lock_guard<std::mutex> guard(g_handlesLock);
    if (handle == nullptr || g_handles.erase(handle) == 0) return false;
  }
  delete handle;
  return true;
}

int HttpQueryStatusCode(HInternet request) {
  InternetObject* r = Lookup(request, InternetObject::Kind::Request);
  return r != nullptr && r->response ? r->response->Status() : 0;
}

bool InternetSetTimeouts(HInternet internet, std::uint32_t connectMs, std::uint32_t receiveMs) {
  InternetObject* session = Lookup(internet, InternetObject::Kind::Session);
  if (session == nullptr) return false;
  if (connectMs != 0) session->connectMs = connectMs;
  if (receiveMs != 0) session->receiveMs = receiveMs;
  return true;
}

void SetInternetDefaultTimeouts(std::uint32_t connectMs, std::uint32_t receiveMs) {
  if (connectMs == 0 && receiveMs == 0) {
    connectMs = kDefaultConnectMs;
    receiveMs = kDefaultReceiveMs;
  }
  if (connectMs != 0) g_connectMs = connectMs;
  if (receiveMs != 0) g_receiveMs = receiveMs;
}

}  // namespace plat
