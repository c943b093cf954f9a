// The device's HTTP client: the WinINet calls the program uses, in the
// device layer's shape. A real HTTP/1.x client on sockets.
//
// - Handles are opaque pointers closed with InternetCloseHandle; a handle
//   belongs to one thread at a time. Closing an unknown or already closed
//   handle returns false and touches nothing.
// - Access: Preconfigured goes through the proxy named by the environment
//   variable http_proxy ("http://host:port" or "host:port"; unset or empty:
//   direct; no_proxy is not consulted); Direct never uses a proxy.
// - Only "http://" URLs. Bodies may be chunked, of a declared length or ended
//   by the close of the connection. InternetOpenUrl follows up to
//   kInternetMaxRedirects redirects (301, 302, 303, 307, 308) and fails on
//   more; a redirect it cannot follow (no Location, another scheme) is
//   returned as the response.
// - No cache exists, so the reload and no-cache-write flags only add
//   "Cache-Control: no-cache" / "Pragma: no-cache" for caches on the way.
// - Time-outs: connecting gives up after 20 s, each wait for the server's
//   next bytes (head or body) after 30 s, each wait to send after 30 s
//   (SetInternetDefaultTimeouts, InternetSetTimeouts). A transfer on a
//   thread that its owner abandoned (plat::Thread::Abandon) gives up within
//   about 0.1 s.
// - A server name given to InternetConnect may carry a port ("host:8080");
//   it overrides the port argument, so deployments can name any server.
// - A response head larger than 64 KB, a malformed status line or header
//   fails the open or send; a body that breaks off (reset, closed before its
//   declared length or its last chunk) fails the read.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

struct InternetObject;
using HInternet = InternetObject*;

enum class InternetAccess { Preconfigured, Direct };
enum class InternetService { Http };

constexpr std::uint32_t kInternetFlagReload = 0x80000000u;
constexpr std::uint32_t kInternetFlagNoCacheWrite = 0x04000000u;
constexpr std::uint16_t kInternetDefaultHttpPort = 80;
constexpr int kInternetMaxRedirects = 5;

// A session handle; null when the agent is empty.
HInternet InternetOpen(std::u16string_view agent, InternetAccess access);

// GETs the URL and returns a request handle positioned at the body, after
// the response head has arrived. Null when the URL is not http://, the
// server cannot be reached, the head is malformed or redirects run away.
// `headers`: extra request header lines separated by CRLF, or empty.
HInternet InternetOpenUrl(HInternet internet, std::u16string_view url, std::u16string_view headers,
                          std::uint32_t flags);

// Reads body bytes. True with read > 0 for data, true with read 0 at the end
// of the body, false when the body broke off or the handle has no body.
bool InternetReadFile(HInternet request, void* buffer, std::uint32_t size, std::uint32_t& read);

// A connection handle for a server; the TCP connection (to the proxy when
// the session uses one) is made here, so an unreachable server fails now.
HInternet InternetConnect(HInternet internet, std::u16string_view server, std::uint16_t port,
                          std::u16string_view user, std::u16string_view password,
                          InternetService service, std::uint32_t flags);

// A request on a connection; nothing is sent yet. An empty verb is "GET",
// an empty version "HTTP/1.1". The object name is the path and query.
HInternet HttpOpenRequest(HInternet connection, std::u16string_view verb,
                          std::u16string_view objectName, std::u16string_view version,
                          std::u16string_view referrer, std::uint32_t flags);

// Sends the request with extra header lines and a body, then waits for the
// response head. True when the whole request went out and a well-formed
// response head came back (whatever its status); the body can then be read
// with InternetReadFile. A request handle is sent once.
bool HttpSendRequest(HInternet request, std::u16string_view headers, const void* body,
                     std::uint32_t length);

bool InternetCloseHandle(HInternet handle);

// The status code of a request's response; 0 before a response arrived.
int HttpQueryStatusCode(HInternet request);

// Time-outs of a session handle (inherited by handles made from it later);
// 0 keeps the current value.
bool InternetSetTimeouts(HInternet internet, std::uint32_t connectMs, std::uint32_t receiveMs);
// Time-outs for sessions opened from now on; (0, 0) restores 20 s and 30 s.
void SetInternetDefaultTimeouts(std::uint32_t connectMs, std::uint32_t receiveMs);

}  // namespace plat
