// URLs as the HTTP client understands them: "http://" only, an optional
// port, everything from the first "/" on as the request target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::http {

struct Url {
  std::string host;   // name or address; IPv6 without its brackets
  std::uint16_t port = 80;
  std::string target; // path and query, escaped for the request line; "/" at least
};

// Parses an absolute "http://" URL (scheme case-insensitive). User info is
// dropped, a fragment cut off. False for any other scheme, an empty host or
// a bad port.
bool ParseUrl(std::string_view url, Url& out);

// Splits "host[:port]" (or "[v6]:port"); the port defaults to `port`.
bool ParseHostPort(std::string_view text, std::uint16_t defaultPort, std::string& host,
                   std::uint16_t& port);

// The proxy named by http_proxy ("http://host:port", "host:port" or "host");
// false when it is unset, empty or unusable.
bool ProxyFromEnvironment(std::string& host, std::uint16_t& port);

// Bytes that cannot stand in a request line (controls, space, bytes of
// non-ASCII characters) become %XX; everything else, '%' included, is kept
// as the caller wrote it, as a browser would send it.
std::string EscapeTarget(std::string_view target);

// The URL a Location header points to, seen from `base`: absolute URLs as
// they are, "//host/..." with the base's scheme, "/path" and relative paths
// on the base's host. Empty when the location is empty.
std::string ResolveLocation(const Url& base, std::string_view location);

// "host" or "host:port" for the Host header (brackets put back for IPv6).
std::string HostHeader(const std::string& host, std::uint16_t port);

}  // namespace plat::http
