#include "platform/ipc/IpcName.h"

#include <limits.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>

#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"

namespace plat {

namespace {

std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The root as the kernel names it, so "root" and "root/" are one device.
std::string CanonicalRoot() {
  std::string root = DeviceRoot();
  char buf[PATH_MAX];
  if (realpath(root.c_str(), buf)) return buf;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

}  // namespace

std::string IpcHostPath(std::u16string_view name, std::string_view suffix) {
  if (name.empty()) return {};
  std::string safe = WideToUtf8(name);
  for (char& c : safe)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(Fnv1a(CanonicalRoot())));
  std::string path = "/dev/shm/bytrove-";
  path += digest;
  path += '-';
  path += safe;
  path += suffix;
  return path;
}

}  // namespace plat
