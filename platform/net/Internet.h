// The device's HTTP client: the WinINet calls the program uses, in the
// device layer's shape, on libcurl.
//
// - Handles are opaque pointers closed with InternetCloseHandle; a handle
//   belongs to one thread at a time. Closing an unknown or already closed
//   handle returns false and touches nothing.
// - URLs: "http://" and "https://". Certificates are verified against the
//   system's store and the extra CA file the device settings may name
//   (InternetSettings.h); a certificate that does not verify fails the open.
// - Access: Preconfigured goes through the proxies of the environment
//   (http_proxy, https_proxy, no_proxy; "http://user:password@host:port"
//   carries the proxy's credentials); Direct never uses a proxy.
// - InternetOpenUrl follows up to kInternetMaxRedirects redirects and fails
//   on more; a redirect it may not follow (another scheme, or http:// for a
//   transfer that began on https://) is returned as the response, without
//   its body. Requests made with HttpOpenRequest are not redirected.
// - No cache exists, so the reload and no-cache-write flags only add
//   "Cache-Control: no-cache" / "Pragma: no-cache" for caches on the way.
// - Time-outs: name look-up and connecting (TLS included) give up after
//   20 s, each wait for the server's next bytes after 30 s
//   (SetInternetDefaultTimeouts, InternetSetTimeouts); a transfer slower
//   than the device's floor (100 bytes/s for 60 s unless the settings say
//   otherwise) is ended. A transfer on a thread that its owner abandoned
//   (plat::Thread::Abandon) gives up within about 0.1 s.
// - A server given to InternetConnect is "host", "host:port" or a base URL
//   ("https://host[:port][/prefix]"); a port in it overrides the port
//   argument, so deployments can name any server.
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
// the response head has arrived. Null when the URL is not http:// or
// https://, the server cannot be reached, its certificate is refused, the
// head is malformed or redirects run away.
// `headers`: extra request header lines separated by CRLF, or empty.
HInternet InternetOpenUrl(HInternet internet, std::u16string_view url, std::u16string_view headers,
                          std::uint32_t flags);

// Reads body bytes. True with read > 0 for data, true with read 0 at the end
// of the body, false when the body broke off (reset, short of its declared
// length, time-out, too slow) or the handle has no body.
bool InternetReadFile(HInternet request, void* buffer, std::uint32_t size, std::uint32_t& read);

// A connection handle for a server. The connection (to the proxy when the
// session uses one; TLS checked for https) is tried here, so an unreachable
// server fails now.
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
// The body length the response declared; -1 when it declared none.
std::int64_t HttpQueryContentLength(HInternet request);

// Time-outs of a session handle (inherited by handles made from it later);
// 0 keeps the current value.
bool InternetSetTimeouts(HInternet internet, std::uint32_t connectMs, std::uint32_t receiveMs);
// Time-outs for sessions opened from now on; (0, 0) restores 20 s and 30 s.
void SetInternetDefaultTimeouts(std::uint32_t connectMs, std::uint32_t receiveMs);

}  // namespace plat
