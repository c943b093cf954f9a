#include "platform/net/HttpUrl.h"

#include <cctype>
#include <cstdlib>

namespace plat::http {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool ParsePort(std::string_view digits, std::uint16_t& port) {
  if (digits.empty() || digits.size() > 5) return false;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

bool ParseHostPort(std::string_view text, std::uint16_t defaultPort, std::string& host,
                   std::uint16_t& port) {
  port = defaultPort;
  std::string_view rest;
  if (!text.empty() && text.front() == '[') {
    std::size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    host.assign(text.substr(1, close - 1));
    rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
  } else {
    std::size_t colon = text.find(':');
    host.assign(text.substr(0, colon));
    if (colon != std::string_view::npos) rest = text.substr(colon);
  }
  if (!rest.empty() && !ParsePort(rest.substr(1), port)) return false;
  if (host.empty()) return false;
  for (char c : host) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '/' || c == '@') return false;
  }
  return true;
}

bool ParseUrl(std::string_view url, Url& out) {
  constexpr std::string_view kScheme = "http://";
  if (!StartsWithNoCase(url, kScheme)) return false;
  std::string_view rest = url.substr(kScheme.size());
  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  std::size_t end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, end);
  std::string_view target = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  Url parsed;
  if (!ParseHostPort(authority, 80, parsed.host, parsed.port)) return false;
  if (target.empty() || target.front() == '?') parsed.target.push_back('/');
  parsed.target += EscapeTarget(target);
  out = std::move(parsed);
  return true;
}

bool ProxyFromEnvironment(std::string& host, std::uint16_t& port) {
  const char* value = std::getenv("http_proxy");
  if (value == nullptr || *value == '\0') return false;
  std::string_view text(value);
  if (StartsWithNoCase(text, "http://")) text.remove_prefix(7);
  if (std::size_t slash = text.find('/'); slash != std::string_view::npos) text = text.substr(0, slash);
  if (std::size_t at = text.rfind('@'); at != std::string_view::npos) text = text.substr(at + 1);
  return ParseHostPort(text, 80, host, port);
}

std::string EscapeTarget(std::string_view target) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(target.size());
  for (char c : target) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
        c == '`' || c == '{' || c == '|' || c == '}') {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string HostHeader(const std::string& host, std::uint16_t port) {
  std::string text;
  const bool v6 = host.find(':') != std::string::npos;
  if (v6) text.push_back('[');
  text += host;
  if (v6) text.push_back(']');
  if (port != 80) {
    text.push_back(':');
    text += std::to_string(port);
  }
  return text;
}

std::string ResolveLocation(const Url& base, std::string_view location) {
  while (!location.empty() && (location.front() == ' ' || location.front() == '\t')) {
    location.remove_prefix(1);
  }
  if (location.empty()) return {};
  std::size_t colon = location.find(':');
  std::size_t slash = location.find('/');
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
    return std::string(location);  // has a scheme of its own
  }
  if (location.substr(0, 2) == "//") return "http:" + std::string(location);
  std::string origin = "http://" + HostHeader(base.host, base.port);
  if (location.front() == '/') return origin + std::string(location);
  // Relative to the base's folder (query cut first).
  std::string path = base.target.substr(0, base.target.find('?'));
  path = path.substr(0, path.rfind('/') + 1);
  if (location.front() == '?') path = base.target.substr(0, base.target.find('?'));
  return origin + path + std::string(location);
}

}  // namespace plat::http
