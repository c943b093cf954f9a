#include "platform/ipc/IpcName.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"

namespace plat {

namespace {

// Byte 1 of each file carries a shared lock per open handle; whoever gets
// an exclusive lock on it is the last handle. Byte 0 is the try-lock.
constexpr off_t kOwnerByte = 0;
constexpr off_t kPresenceByte = 1;
constexpr int kOpenTries = 8;

std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The root as the kernel names it, so "root" and "root/" are one device.
std::string CanonicalRoot(const std::string& root) {
  char buf[PATH_MAX];
  if (realpath(root.c_str(), buf)) return buf;
  std::string r = root;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

// A folder that is this user's own and closed to everybody else.
bool Private(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Opens (creating 0700 when absent) the folder `name` inside the open
// folder `parent`, never through a link; -1 unless it is private.
int OpenPrivateFolder(int parent, const std::string& name) {
  if (mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !Private(st)) {
    close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

int OpenFolder(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The folder resolved for one device root and one runtime folder; kept
// open, resolved again when either changes or the folder went away.
struct Folder {
  std::mutex lock;
  std::string key;
  std::string path;
  int fd = -1;
};
Folder g_folder;

std::string FolderKey(const std::string& root) {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  return root + '\n' + (runtime ? runtime : "");
}

// Resolves the folder; the caller holds g_folder.lock.
void Resolve(const std::string& root) {
  if (g_folder.fd >= 0) close(g_folder.fd);
  g_folder.fd = -1;
  g_folder.path.clear();
  g_folder.key = FolderKey(root);
  char digest[32];
  std::snprintf(digest, sizeof digest, "bytrove-%016llx",
                static_cast<unsigned long long>(Fnv1a(CanonicalRoot(root))));

  std::string base;
  int baseFd = -1;
  if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    baseFd = OpenFolder(runtime);
    struct stat st;
    if (baseFd >= 0 && (fstat(baseFd, &st) != 0 || !Private(st))) {
      close(baseFd);
      baseFd = -1;
    }
    if (baseFd >= 0) base = runtime;
  }
  if (baseFd < 0) {
    // A shared sticky folder: the user's own folder inside it.
    struct stat st;
    const char* shared = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    int sharedFd = OpenFolder(shared);
    if (sharedFd < 0) return;
    const std::string mine = "bytrove-" + std::to_string(geteuid());
    baseFd = OpenPrivateFolder(sharedFd, mine);
    close(sharedFd);
    if (baseFd < 0) return;
    base = std::string(shared) + "/" + mine;
  }
  g_folder.fd = OpenPrivateFolder(baseFd, digest);
  close(baseFd);
  if (g_folder.fd >= 0) g_folder.path = base + "/" + digest;
}

// The folder's descriptor (a duplicate the caller closes) and its path.
int AcquireFolder(std::string* path, bool fresh) {
  const std::string root = DeviceRoot();
  std::lock_guard<std::mutex> hold(g_folder.lock);
  if (fresh || g_folder.fd < 0 || g_folder.key != FolderKey(root)) Resolve(root);
  if (g_folder.fd < 0) return -1;
  if (path) *path = g_folder.path;
  return fcntl(g_folder.fd, F_DUPFD_CLOEXEC, 0);
}

std::string FileName(std::u16string_view name, std::string_view suffix) {
  std::string safe = WideToUtf8(name);
  for (char& c : safe)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
  if (safe == "." || safe == "..") safe = "_" + safe;
  return safe + std::string(suffix);
}

bool RangeLock(int fd, short type, off_t at) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  int rc;
  do {
    rc = fcntl(fd, F_OFD_SETLK, &fl);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

}  // namespace

std::string IpcHostPath(std::u16string_view name, std::string_view suffix) {
  if (name.empty()) return {};
  std::string path;
  int fd = AcquireFolder(&path, false);
  if (fd < 0) return {};
  close(fd);
  return path + "/" + FileName(name, suffix);
}

bool IpcFile::Open(std::u16string_view name, std::string_view suffix) {
  if (fd_ >= 0 || name.empty()) return false;
  const std::string file = FileName(name, suffix);
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    // A folder removed behind our back is resolved afresh once.
    int dir = AcquireFolder(nullptr, attempt == 1);
    if (dir < 0) return false;
    int fd = openat(dir, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
      int err = errno;
      close(dir);
      if (err == ENOENT) continue;
      return false;
    }
    struct stat st, named;
    // Only a plain file of this user, closed to others and with no second
    // name (a hard link planted to one of the user's files), is used.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0 ||
        st.st_nlink != 1) {
      close(fd);
      close(dir);
      return false;
    }
    // A last handle removing the file holds the presence byte exclusively;
    // once it is gone the name leads to a new file, so try again.
    bool present = RangeLock(fd, F_RDLCK, kPresenceByte);
    bool same = present && fstatat(dir, file.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_dev == st.st_dev && named.st_ino == st.st_ino;
    if (!same) {
      close(fd);
      close(dir);
      continue;
    }
    fd_ = fd;
    dir_ = dir;  // kept: later checks need no lookup of the folder
    file_ = file;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    return true;
  }
  return false;
}

bool IpcFile::OthersOpen() const {
  if (fd_ < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kPresenceByte;
  fl.l_len = 1;
  if (fcntl(fd_, F_OFD_GETLK, &fl) != 0) return true;
  return fl.l_type != F_UNLCK;
}

bool IpcFile::StillNamed() const {
  if (fd_ < 0) return false;
  struct stat named;
  return fstatat(dir_, file_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == dev_ &&
         named.st_ino == ino_;
}

void IpcFile::Close() {
  if (fd_ < 0) return;
  // The presence byte exclusively: no other handle is open, so the file
  // goes (when the name still leads to it).
  if (RangeLock(fd_, F_WRLCK, kPresenceByte) && StillNamed()) unlinkat(dir_, file_.c_str(), 0);
  close(fd_);
  close(dir_);
  fd_ = dir_ = -1;
  file_.clear();
  dev_ = ino_ = 0;
}

bool IpcFile::TryLockByte() { return fd_ >= 0 && RangeLock(fd_, F_WRLCK, kOwnerByte); }

void IpcFile::UnlockByte() {
  if (fd_ >= 0) RangeLock(fd_, F_UNLCK, kOwnerByte);
}

}  // namespace plat
