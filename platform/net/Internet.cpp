#include "platform/net/Internet.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/base/Text.h"
#include "platform/net/CurlTransfer.h"

namespace plat {

struct InternetObject {
  enum class Kind { Session, Connection, Request };
  explicit InternetObject(Kind k) : kind(k) {}

  Kind kind;
  // Carried down from the session to every handle made from it.
  std::string agent;
  bool direct = false;
  std::uint32_t connectMs = 0, receiveMs = 0;

  // Connection and request: the server as a base URL ("http://host:port").
  std::string base;

  // Request.
  std::string verb, target, version;
  std::uint32_t flags = 0;
  bool sent = false;
  std::unique_ptr<net::Transfer> transfer;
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
  child->direct = parent.direct;
  child->connectMs = parent.connectMs;
  child->receiveMs = parent.receiveMs;
  child->base = parent.base;
  return child;
}

// Extra header lines as the caller gave them, without their line ends.
std::vector<std::string> HeaderLines(std::u16string_view headers) {
  std::string text = WideToUtf8(headers);
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

net::TransferRequest RequestFor(const InternetObject& o, std::string url) {
  net::TransferRequest request;
  request.url = net::EscapeUrl(url);
  request.agent = o.agent;
  request.direct = o.direct;
  request.connectMs = o.connectMs;
  request.receiveMs = o.receiveMs;
  if (o.flags & (kInternetFlagReload | kInternetFlagNoCacheWrite)) {
    request.headers = {"Cache-Control: no-cache", "Pragma: no-cache"};
  }
  return request;
}

bool HasScheme(std::string_view text) { return text.find("://") != std::string_view::npos; }

// "host", "host:port", "[v6]:port", a bare v6 address or a base URL, as a
// base URL without a trailing "/". Empty when nothing usable is named.
std::string ServerBase(std::string server, std::uint16_t port) {
  if (HasScheme(server)) {
    while (!server.empty() && server.back() == '/') server.pop_back();
    const std::size_t hostStart = server.find("://") + 3;
    return hostStart < server.size() ? server : std::string();
  }
  if (server.empty() || server.find_first_of("/ \t\r\n") != std::string::npos) return {};
  bool hasPort;
  if (server.front() == '[') {
    hasPort = server.find("]:") != std::string::npos;
  } else if (server.find(':') != server.rfind(':')) {
    server.insert(0, 1, '[');  // a bare IPv6 address
    server.push_back(']');
    hasPort = false;
  } else {
    hasPort = server.find(':') != std::string::npos;
  }
  std::string base = "http://" + server;
  if (!hasPort && port != 0 && port != kInternetDefaultHttpPort) base += ":" + std::to_string(port);
  return base;
}

}  // namespace

HInternet InternetOpen(std::u16string_view agent, InternetAccess access) {
  if (agent.empty()) return nullptr;
  auto session = std::make_unique<InternetObject>(InternetObject::Kind::Session);
  session->agent = WideToUtf8(agent);
  std::erase_if(session->agent, [](char c) { return c == '\r' || c == '\n'; });
  session->connectMs = g_connectMs;
  session->receiveMs = g_receiveMs;
  session->direct = access == InternetAccess::Direct;
  return Register(std::move(session));
}

HInternet InternetOpenUrl(HInternet internet, std::u16string_view url, std::u16string_view headers,
                          std::uint32_t flags) {
  InternetObject* session = Lookup(internet, InternetObject::Kind::Session);
  if (session == nullptr) return nullptr;
  auto request = Child(*session, InternetObject::Kind::Request);
  request->verb = "GET";
  request->flags = flags;
  net::TransferRequest what = RequestFor(*request, WideToUtf8(url));
  for (std::string& line : HeaderLines(headers)) what.headers.push_back(std::move(line));
  what.maxRedirects = kInternetMaxRedirects;
  request->transfer = net::Transfer::Start(what);
  if (!request->transfer || !request->transfer->AwaitResponse()) return nullptr;
  request->sent = true;
  return Register(std::move(request));
}

bool InternetReadFile(HInternet request, void* buffer, std::uint32_t size, std::uint32_t& read) {
  read = 0;
  InternetObject* r = Lookup(request, InternetObject::Kind::Request);
  if (r == nullptr || !r->transfer || (buffer == nullptr && size > 0)) return false;
  if (size == 0) return true;
  long n = r->transfer->Read(static_cast<char*>(buffer), size);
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
  connection->base = ServerBase(WideToUtf8(Trim(server)), port);
  if (connection->base.empty()) return nullptr;
  // Connect once now, so that an unreachable server (or proxy) fails here.
  net::TransferRequest probe = RequestFor(*connection, connection->base + "/");
  probe.connectOnly = true;
  auto transfer = net::Transfer::Start(probe);
  if (!transfer || !transfer->AwaitResponse()) return nullptr;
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
  const std::string target = WideToUtf8(objectName);
  if (target.empty() || target.front() != '/') request->target.push_back('/');
  request->target += target;
  request->version = version.empty() ? "HTTP/1.1" : WideToUtf8(version);
  if (request->version != "HTTP/1.0" && request->version != "HTTP/1.1") return nullptr;
  request->flags = flags;
  return Register(std::move(request));
}

bool HttpSendRequest(HInternet request, std::u16string_view headers, const void* body,
                     std::uint32_t length) {
  InternetObject* r = Lookup(request, InternetObject::Kind::Request);
  if (r == nullptr || r->sent || (body == nullptr && length > 0)) return false;
  r->sent = true;
  net::TransferRequest what = RequestFor(*r, r->base + r->target);
  for (std::string& line : HeaderLines(headers)) what.headers.push_back(std::move(line));
  what.verb = r->verb;
  what.http10 = r->version == "HTTP/1.0";
  what.followRedirects = false;
  what.withBody = length > 0 || r->verb == "POST" || r->verb == "PUT";
  if (length > 0) what.body.assign(static_cast<const char*>(body), length);
  r->transfer = net::Transfer::Start(what);
  if (!r->transfer) return false;
  if (r->transfer->AwaitResponse()) return true;
  r->transfer.reset();
  return false;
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
  return r != nullptr && r->transfer ? static_cast<int>(r->transfer->Status()) : 0;
}

std::int64_t HttpQueryContentLength(HInternet request) {
  InternetObject* r = Lookup(request, InternetObject::Kind::Request);
  return r != nullptr && r->transfer ? r->transfer->DeclaredLength() : -1;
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
