/*
 * Writes files whole by way of a temporary beside the target. SaveHost creates the temporary
 * exclusively under a name carrying the process id, writes and fsyncs it, renames it over the
 * target, then fsyncs the folder so the rename itself persists. KeepHostFileAside moves an
 * unreadable file to a dated name without replacing anything already there, and
 * ClearStaleSaveTemps removes temporaries whose writing process no longer exists. The device-path
 * functions translate with DeviceToHostPath and then call the host versions.
 */
#include "platform/fs/SafeSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"

namespace plat {
namespace {

constexpr char kTempMark[] = ".tmp-";

void Report(std::u16string* error, int err) {
  if (error) *error = Utf8ToWide(std::strerror(err));
}

// "/a/b" gives "/a", "/b" gives "/", and a bare name gives ".", so the result can always be opened
// as a folder.
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that puts nothing would loop forever; it is reported as ENOSPC, so the message
      // reads as a full disk.
      if (put == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// A temporary of this process beside the target, created afresh (never a
// file or link that was there before).
int CreateTemp(const std::string& target, mode_t mode, std::string& temp) {
  const std::string base = target + kTempMark + std::to_string(::getpid());
  for (int n = 0; n < 16; ++n) {
    // Names run "x.xml.tmp-4242", then "x.xml.tmp-4242-1" up to "-15"; ClearStaleSaveTemps parses
    // this pid form.
    temp = n ? base + "-" + std::to_string(n) : base;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // O_EXCL fails on a name already taken, so only EEXIST moves on to the next number; any other
    // failure returns at once.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void SyncFolder(const std::string& path) {
  int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);  // the rename itself reaches the disk
  ::close(dir);
}

SaveOutcome SaveHost(const std::string& hostPath, std::string_view bytes, mode_t mode, std::u16string* error) {
  struct stat old;
  if (::stat(hostPath.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) {
      Report(error, EISDIR);
      return SaveOutcome::NotCreated;
    }
    // An existing target's permission bits replace the mode passed in.
    mode = old.st_mode & 07777;
  }
  std::string temp;
  int fd = CreateTemp(hostPath, mode, temp);
  if (fd < 0) {
    Report(error, errno);
    return SaveOutcome::NotCreated;
  }
  // The mode asked for, whatever the umask made of it at creation.
  ::fchmod(fd, mode);
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // errno is kept before close can change it, so the message names the first failure.
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), hostPath.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  // Any failure after the temporary was created counts as NotWritten, even a failed rename; the
  // temporary is removed so no partial file stays behind.
  if (!ok) {
    ::unlink(temp.c_str());
    Report(error, err);
    return SaveOutcome::NotWritten;
  }
  SyncFolder(hostPath);
  return SaveOutcome::Saved;
}

}  // namespace

bool SaveHostFileWhole(const std::string& hostPath, std::string_view bytes, mode_t mode, std::u16string* error) {
  return SaveHost(hostPath, bytes, mode, error) == SaveOutcome::Saved;
}

std::string KeepHostFileAside(const std::string& hostPath) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  struct tm local;
  ::localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // Up to 1000 numbered names are tried; any error but EEXIST ends the search.
  for (int n = 0; n < 1000; ++n) {
    std::string aside = hostPath + ".damaged-" + stamp;
    if (n) aside += "-" + std::to_string(n);
    // RENAME_NOREPLACE fails with EEXIST rather than overwrite an earlier aside copy made within
    // the same second.
    if (::renameat2(AT_FDCWD, hostPath.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      SyncFolder(hostPath);
      return aside;
    }
    if (errno == EINVAL || errno == ENOSYS) {  // no RENAME_NOREPLACE here: link refuses too
      if (::link(hostPath.c_str(), aside.c_str()) == 0) {
        ::unlink(hostPath.c_str());
        SyncFolder(hostPath);
        return aside;
      }
    }
    if (errno != EEXIST) break;
  }
  return std::string();
}

int ClearStaleSaveTemps(const std::string& hostPath) {
  const std::string folder = FolderOf(hostPath);
  // With no slash in the path, rfind gives npos and npos + 1 wraps to 0, so the whole path is the
  // name.
  const std::string prefix = hostPath.substr(hostPath.rfind('/') + 1) + kTempMark;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    std::string rest(name.substr(prefix.size()));
    char* end = nullptr;
    long pid = std::strtol(rest.c_str(), &end, 10);
    // Accepts "4242" or "4242-3" after the prefix; anything else after the digits is not such a
    // temporary.
    if (pid <= 0 || end == rest.c_str() || (*end != 0 && *end != '-')) continue;
    // A live writer (this process included) may be in the middle of its save.
    if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    // Removed relative to the open folder, so the name is looked up in the folder being listed.
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

bool SaveFileWhole(std::u16string_view devicePath, std::string_view bytes, std::u16string* error) {
  std::string host;
  if (!DeviceToHostPath(devicePath, host)) {
    if (error) *error = u"The path is not a device path or leaves the device root";
    return false;
  }
  return SaveHostFileWhole(host, bytes, 0644, error);
}

SaveOutcome SaveFileWholeOutcome(std::u16string_view devicePath, std::string_view bytes) {
  std::string host;
  if (!DeviceToHostPath(devicePath, host)) return SaveOutcome::NotCreated;
  return SaveHost(host, bytes, 0644, nullptr);
}

bool MoveFileWhole(std::u16string_view from, std::u16string_view to) {
  std::string source, target;
  if (!DeviceToHostPath(from, source) || !DeviceToHostPath(to, target)) return false;
  int fd = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Only a regular file is moved, and it is flushed first, so the target never names bytes still
  // only in memory.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(source.c_str(), target.c_str()) != 0) return false;
  SyncFolder(target);
  return true;
}

std::u16string KeepFileAside(std::u16string_view devicePath) {
  std::string host;
  if (!DeviceToHostPath(devicePath, host)) return {};
  std::string aside = KeepHostFileAside(host);
  if (aside.empty()) return {};
  // The aside host path is the host path plus a ".damaged-…" suffix, so the same suffix added to
  // the device path names the copy.
  return std::u16string(devicePath) + Utf8ToWide(aside.substr(host.size()));
}

}  // namespace plat
