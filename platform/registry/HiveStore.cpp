#include "platform/registry/HiveStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <time.h>

#include "platform/fs/DeviceFs.h"
#include "platform/fs/SafeSave.h"

namespace plat {
namespace {

// What the cached tree was read from; a different file (another process
// renamed a new hive into place) or another root means reread.
struct Signature {
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  std::int64_t mtimeNs = 0;
  bool operator==(const Signature&) const = default;
};

HiveKey g_tree;
Signature g_cached;  // empty path: nothing cached

Signature SignatureOf(const std::string& path, const struct stat& st) {
  return {path, st.st_dev, st.st_ino, st.st_size,
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool ReadWhole(const std::string& path, std::string& text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  text.clear();
  bool ok = true;
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return ok;
}

// Writes the whole tree beside the hive and renames it into place: a reader
// sees either the old hive or the new one, never part of one. Temporaries
// of writers that were killed mid-write are cleared first.
bool WriteHive(const std::string& path, const HiveKey& root) {
  ClearStaleSaveTemps(path);
  return SaveHostFileWhole(path, SerializeHive(root), 0644);
}

// Moves a damaged hive aside under a name no earlier copy holds.
std::string KeepAside(const std::string& path) { return KeepHostFileAside(path); }

// Takes the registry's lock, waiting at most kLockBoundMs: a registry call
// holds it for one read and one write of the hive.
constexpr int kLockBoundMs = 5000;
bool LockWithinBound(int fd) {
  for (int waited = 0;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || waited >= kLockBoundMs) return false;
    const int step = waited < 20 ? 1 : 5;
    struct timespec pause = {0, step * 1000000L};
    ::nanosleep(&pause, nullptr);
    waited += step;
  }
}

// The device as it comes out of the box.
HiveKey SeedTree() {
  HiveKey root;
  std::u16string startUp = u"\\Windows\\StartUp";
  std::vector<std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(startUp.c_str()),
                                 reinterpret_cast<const std::uint8_t*>(startUp.c_str() + startUp.size() + 1));
  root.AddSubkey(u"System")->AddSubkey(u"Explorer")->AddSubkey(u"Shell Folders")->SetValue(u"StartUp", REG_SZ,
                                                                                        std::move(data));
  root.AddSubkey(u"SOFTWARE")->AddSubkey(u"Microsoft")->AddSubkey(u"Today")->AddSubkey(u"Items");
  return root;
}

// Brings g_tree up to date with the file. False when the hive could not be
// created or repaired.
bool Refresh(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    g_tree = SeedTree();
    CreateDirectory(u"\\Windows");
    CreateDirectory(u"\\Windows\\StartUp");
    if (!WriteHive(path, g_tree) || ::stat(path.c_str(), &st) != 0) {
      g_cached = Signature();
      return false;
    }
    g_cached = SignatureOf(path, st);
    return true;
  }
  Signature now = SignatureOf(path, st);
  if (now == g_cached) return true;
  std::string text, reason;
  if (!ReadWhole(path, text)) return false;
  if (!ParseHive(text, g_tree, reason)) {
    std::string aside = KeepAside(path);
    if (aside.empty()) {
      std::fprintf(stderr, "bytrove: registry hive %s is damaged (%s) and could not be moved aside: %s\n",
                   path.c_str(), reason.c_str(), std::strerror(errno));
      g_cached = Signature();
      return false;
    }
    std::fprintf(stderr, "bytrove: registry hive %s is damaged (%s); kept as %s, starting with an empty registry\n",
                 path.c_str(), reason.c_str(), aside.c_str());
    g_tree = HiveKey();
    if (!WriteHive(path, g_tree) || ::stat(path.c_str(), &st) != 0) {
      g_cached = Signature();
      return false;
    }
  }
  g_cached = SignatureOf(path, st);
  return true;
}

}  // namespace

RegResult WithHive(const std::function<RegResult(HiveKey& root, bool* changed)>& work) {
  std::string root = DeviceRoot();
  std::string path = root + "/registry.hive";
  // A lock file of its own: the hive itself is replaced on every write. The
  // descriptor is opened per call so that a forked child never shares it.
  // Only this user may open it (an open file is all a lock needs), and it
  // is waited for within a bound: a holder that never lets go costs one
  // failed registry call, never a frozen thread.
  int lock = ::open((root + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) return ERROR_REGISTRY_IO_FAILED;
  ::fchmod(lock, 0600);  // a lock file of an older layer was open to all
  if (!LockWithinBound(lock)) {
    ::close(lock);
    return ERROR_REGISTRY_IO_FAILED;
  }
  RegResult result = ERROR_REGISTRY_IO_FAILED;
  if (Refresh(path)) {
    bool changed = false;
    result = work(g_tree, &changed);
    if (changed) {
      struct stat st;
      if (WriteHive(path, g_tree) && ::stat(path.c_str(), &st) == 0) {
        g_cached = SignatureOf(path, st);
      } else {
        g_cached = Signature();  // the tree holds a change the file lacks: reread next time
        result = ERROR_REGISTRY_IO_FAILED;
      }
    }
  }
  ::flock(lock, LOCK_UN);
  ::close(lock);
  return result;
}

void ForgetHiveCache() {
  g_cached = Signature();
  g_tree = HiveKey();
}

}  // namespace plat
