/*
 * Maps rooted device paths, split on '\' or '/', onto a host folder tree under one root, and
 * serves file I/O and whole-file operations there through POSIX calls. Each path component is
 * matched exactly first and then ignoring case, so device paths behave case-insensitively over a
 * case-sensitive host. The root comes from a test override or the environment and carries a
 * generation number; ResolvedPath caches its host path against that number and walks the path
 * again when it changes. Failures leave a per-thread error text for LastFileError, and
 * FileOpenCount counts open attempts.
 */
#include "platform/fs/DeviceFs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/Text.h"

namespace plat {
namespace {

// Guards only g_testRoot; the generation and the open count are atomics read without it.
std::mutex g_rootLock;
std::string g_testRoot;
// Bumped whenever the test root changes, so resolved paths know to walk again.
std::atomic<std::uint64_t> g_rootGeneration{1};
// Counts every open attempt made through File, failed ones included; a retry in ResolvedPath::Open
// adds a second count.
std::atomic<std::uint64_t> g_openCount{0};
// One error text per thread; only failures write it, so a success leaves the previous text in
// place.
thread_local std::u16string t_lastError;

void SetError(int err) { t_lastError = Utf8ToWide(std::strerror(err)); }
void SetError(const char* message) { t_lastError = Utf8ToWide(message); }

// mkdir -p for the root itself; the root is the one folder created on demand.
void MakeFolders(const std::string& path) {
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // Builds each prefix in turn: "/a/b/c" gives "/a", "/a/b" and "/a/b/c". Searching from pos + 1
    // skips a leading '/'. mkdir failures, such as a folder already being there, are ignored.
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (!partial.empty()) ::mkdir(partial.c_str(), 0755);
  }
}

std::string EnvironmentRoot() {
  // A non-empty BYTROVE_DEVICE_ROOT wins, then XDG_DATA_HOME, then HOME's .local/share, then /tmp;
  // the last three get bytrove/device appended.
  if (const char* root = std::getenv("BYTROVE_DEVICE_ROOT"); root && *root) return root;
  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    data = std::string(home) + "/.local/share";
  } else {
    data = "/tmp";
  }
  return data + "/bytrove/device";
}

// Splits a device path into its components. "\" and "/" both separate;
// empty components (doubled separators, a trailing one) are dropped. False
// for relative paths and for "." or ".." anywhere, so nothing leaves the root.
bool SplitDevicePath(std::u16string_view path, std::vector<std::u16string>& parts) {
  // A bare separator gives no parts, which resolves to the root itself.
  if (path.empty() || (path[0] != u'\\' && path[0] != u'/')) return false;
  std::u16string current;
  auto flush = [&]() {
    if (current.empty()) return true;
    if (current == u"." || current == u"..") return false;
    parts.push_back(current);
    current.clear();
    return true;
  };
  for (char16_t c : path) {
    if (c == u'\\' || c == u'/') {
      if (!flush()) return false;
    } else if (c == 0) {
      // An embedded NUL is refused, since the host path is passed on as a C string.
      return false;
    } else {
      current.push_back(c);
    }
  }
  return flush();
}

// The entry of `folder` whose name equals `name` ignoring letter case; the
// first in byte order so that the choice is the same on every call.
bool FindNoCase(const std::string& folder, const std::u16string& name, std::string& found) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool any = false;
  while (dirent* entry = ::readdir(dir)) {
    std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    // readdir order is unspecified, so the smallest match in byte order is kept: with README and
    // Readme both present, a lookup of readme takes README.
    if (EqualsNoCase(Utf8ToWide(candidate), name) && (!any || candidate < found)) {
      found = candidate;
      any = true;
    }
  }
  ::closedir(dir);
  return any;
}

// stat follows symbolic links, so callers see the target's type and size.
bool HostStat(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }


// open(2) flags of a C runtime mode; false for a mode it does not know.
bool ModeFlags(std::string_view mode, int& flags) {
  std::string m;
  for (char c : mode) {
    // 'b' and 't' are dropped wherever they appear, so "rb" reads as "r" and "w+b" as "w+";
    // anything else, such as "rw", is refused.
    if (c != 'b' && c != 't') m.push_back(c);
  }
  if (m == "r") flags = O_RDONLY;
  else if (m == "r+") flags = O_RDWR;
  else if (m == "w") flags = O_WRONLY | O_CREAT | O_TRUNC;
  else if (m == "w+") flags = O_RDWR | O_CREAT | O_TRUNC;
  else if (m == "a") flags = O_WRONLY | O_CREAT | O_APPEND;
  else if (m == "a+") flags = O_RDWR | O_CREAT | O_APPEND;
  else return false;
  return true;
}

bool Resolve(std::u16string_view devicePath, std::string& host) {
  if (!DeviceToHostPath(devicePath, host)) {
    // Gives the failure a message, which DeviceToHostPath does not set.
    SetError("The path is not a device path or leaves the device root");
    return false;
  }
  return true;
}

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  // Iterative '*' backtracking; letters compared without case, as the phone does.
  std::size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    // '?' takes any one character; other characters are compared after case folding.
    if (p < pattern.size() && (pattern[p] == u'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      // Backtracks: the last '*' swallows one more character of the name, and matching resumes
      // after it. Example: *.txt against a.b.txt first matches at the first dot, fails on b, and
      // then succeeds from the second dot.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // Trailing stars match the empty rest of the pattern, so a*** matches a.
  return p == pattern.size();
}

}  // namespace

std::string DeviceRoot() {
  std::string root;
  {
    std::lock_guard<std::mutex> hold(g_rootLock);
    // An empty test root means the environment decides.
    root = g_testRoot.empty() ? EnvironmentRoot() : g_testRoot;
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // Made (or found) once per root: most calls are resolving paths in it.
  static thread_local std::string t_madeRoot;
  static thread_local std::uint64_t t_madeGeneration = 0;
  const std::uint64_t generation = g_rootGeneration.load(std::memory_order_relaxed);
  // Each thread remembers the root it last saw existing under the current generation and then
  // skips the checks; a root that could not be made is tried again on the next call.
  if (root == t_madeRoot && generation == t_madeGeneration) return root;
  struct stat st;
  // Only a missing root is created, together with its parents; on failure the path is still
  // returned, and later operations fail there.
  if (!HostStat(root, st)) MakeFolders(root);
  if (HostStat(root, st)) {
    t_madeRoot = root;
    t_madeGeneration = generation;
  }
  return root;
}

void SetDeviceRootForTest(const std::string& hostFolder) {
  std::lock_guard<std::mutex> hold(g_rootLock);
  // An empty folder name returns to the environment root; the bump makes every cached resolution
  // walk again.
  g_testRoot = hostFolder;
  ++g_rootGeneration;
}

bool DeviceToHostPath(std::u16string_view devicePath, std::string& hostPath) {
  std::vector<std::u16string> parts;
  if (!SplitDevicePath(devicePath, parts)) return false;
  std::string host = DeviceRoot();
  bool existing = true;  // every component so far exists on the host
  for (const std::u16string& part : parts) {
    std::string exact = WideToUtf8(part);
    // A component whose UTF-8 form holds '/' would name a deeper host folder, so it is refused.
    if (exact.find('/') != std::string::npos) return false;
    std::string next = host + "/" + exact;
    struct stat st;
    // lstat, so a link counts as an existing name. A missing exact name is looked up ignoring
    // case; once a component is missing on the host, the rest are appended as given, since there
    // is no folder to search. Example: \Docs\New\a.txt with only docs on the host gives
    // root/docs/New/a.txt.
    if (existing && ::lstat(next.c_str(), &st) != 0) {
      std::string other;
      if (FindNoCase(host, part, other)) {
        next = host + "/" + other;
      } else {
        existing = false;
      }
    }
    host = std::move(next);
  }
  hostPath = std::move(host);
  return true;
}

// ---- byte-stream files ----

File::File(int fd) : fd_(fd) {}
File::~File() { Close(); }

std::unique_ptr<File> File::Open(std::u16string_view devicePath, std::string_view mode) {
  int flags = 0;
  if (!ModeFlags(mode, flags)) {
    // Counted here because OpenHost, which does the counting otherwise, is never reached on these
    // failures.
    ++g_openCount;
    SetError("Unknown file mode");
    return nullptr;
  }
  std::string host;
  if (!Resolve(devicePath, host)) {
    ++g_openCount;
    return nullptr;
  }
  return OpenHost(host, mode, true);
}

std::unique_ptr<File> File::OpenHost(const std::string& hostPath, std::string_view mode, bool refuseFolder) {
  ++g_openCount;
  int flags = 0;
  if (!ModeFlags(mode, flags)) {
    SetError("Unknown file mode");
    return nullptr;
  }
  // Created files get 0644 before the umask; O_CLOEXEC keeps the descriptor out of child
  // processes.
  int fd = ::open(hostPath.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(errno);
    return nullptr;
  }
  struct stat st;
  // open(2) succeeds on a folder with O_RDONLY, so callers that ask for the check reject folders
  // after opening.
  if (refuseFolder && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetError(EISDIR);
    return nullptr;
  }
  return std::unique_ptr<File>(new File(fd));
}

std::size_t File::Read(void* buffer, std::size_t size) {
  if (fd_ < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  // Keeps reading after short reads until size bytes arrive, the file ends or an error occurs;
  // EINTR is retried. Either way, the count read so far is returned.
  while (done < size) {
    ssize_t got = ::read(fd_, out + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) SetError(errno);
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t File::ReadAt(std::int64_t offset, void* buffer, std::size_t size) {
  if (fd_ < 0 || offset < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    // pread leaves the descriptor's offset where Read and Write put it.
    ssize_t got = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) SetError(errno);
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t File::Write(const void* buffer, std::size_t size) {
  if (fd_ < 0) return 0;
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  // Same loop as Read: a short count means an error was recorded.
  while (done < size) {
    ssize_t put = ::write(fd_, in + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put < 0) SetError(errno);
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  return done;
}

bool File::Seek(std::int64_t offset, Origin origin) {
  if (fd_ < 0) return false;
  // Maps Origin onto lseek's whence; for Current and End the offset may be negative.
  int whence = origin == Origin::Begin ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
  if (::lseek(fd_, offset, whence) < 0) {
    SetError(errno);
    return false;
  }
  return true;
}

// -1 when closed; lseek also gives -1 on failure.
std::int64_t File::Tell() const { return fd_ < 0 ? -1 : ::lseek(fd_, 0, SEEK_CUR); }

std::int64_t File::Length() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

bool File::Truncate(std::int64_t length) {
  if (fd_ < 0 || length < 0 || ::ftruncate(fd_, length) != 0) {
    SetError(errno);
    return false;
  }
  return true;
}

bool File::Flush() { return fd_ >= 0; }  // writes go straight to the host file

bool File::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Leaving fd_ at -1 makes Close idempotent and turns later calls into failures.
  fd_ = -1;
}

// ---- resolved paths ----

void ResolvedPath::Set(std::u16string_view devicePath) {
  device_.assign(devicePath);
  host_.clear();
  // generation_ 0 never equals g_rootGeneration, which starts at 1 and only grows, so the next
  // Host call walks the path.
  generation_ = 0;
  isFile_ = false;
}

const std::string* ResolvedPath::Host(bool fresh) const {
  const std::uint64_t generation = g_rootGeneration.load(std::memory_order_relaxed);
  // Walks again when asked, when nothing is cached, or when the root has changed; a failed walk
  // leaves host_ empty.
  if (fresh || host_.empty() || generation != generation_) {
    host_.clear();
    isFile_ = false;
    std::string host;
    if (!Resolve(device_, host)) return nullptr;
    host_ = std::move(host);
    generation_ = generation;
  }
  return &host_;
}

std::unique_ptr<File> ResolvedPath::Open(std::string_view mode) const {
  int flags = 0;
  if (!ModeFlags(mode, flags)) return File::Open(device_, mode);  // counts and reports the bad mode
  // An open that may create the file walks the path first: the name it
  // creates must be the one a lookup would find.
  const bool creates = (flags & O_CREAT) != 0;
  // remembered marks a cached path that may be out of date; a fresh walk has nothing newer to
  // retry with.
  const bool remembered = !creates && !host_.empty();
  // An open that may create walks anew, so an existing name in other case, say DATA.TXT, is reused
  // instead of creating data.txt beside it.
  const std::string* host = Host(creates);
  if (!host) {
    ++g_openCount;
    return nullptr;
  }
  // Once this path has opened as a file, the folder check is skipped.
  std::unique_ptr<File> f = File::OpenHost(*host, mode, !isFile_);
  if (!f && remembered) {
    const std::string before = *host;
    host = Host(true);
    // Retries only when a new walk gives a different host path, for example after the file was
    // renamed to other case.
    if (!host || *host == before) return nullptr;
    f = File::OpenHost(*host, mode, true);
  }
  if (f) isFile_ = true;
  return f;
}

std::int64_t ResolvedPath::Length() const {
  const bool remembered = !host_.empty();
  const std::string* host = Host(false);
  if (!host) return -1;
  struct stat st;
  bool found = HostStat(*host, st);
  if (!found && remembered) {
    const std::string before = *host;
    host = Host(true);
    found = host && *host != before && HostStat(*host, st);
  }
  // A folder and a missing file both give -1.
  return !found || S_ISDIR(st.st_mode) ? -1 : st.st_size;
}

std::u16string LastFileError() { return t_lastError; }

std::uint64_t FileOpenCount() { return g_openCount.load(); }

// ---- whole files and folders ----

bool DeleteFile(std::u16string_view devicePath) {
  std::string host;
  if (!Resolve(devicePath, host)) return false;
  struct stat st;
  // lstat, so a link to a folder is unlinked like a file; a real folder is refused with EISDIR.
  if (::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetError(EISDIR);
    return false;
  }
  if (::unlink(host.c_str()) != 0) {
    SetError(errno);
    return false;
  }
  return true;
}

bool RemoveDirectory(std::u16string_view devicePath) {
  std::string host;
  if (!Resolve(devicePath, host)) return false;
  // The root itself is never removed and reports EBUSY; rmdir removes only empty folders.
  if (host == DeviceRoot() || ::rmdir(host.c_str()) != 0) {
    SetError(host == DeviceRoot() ? EBUSY : errno);
    return false;
  }
  return true;
}

bool MoveFile(std::u16string_view from, std::u16string_view to) {
  std::string source, target;
  if (!Resolve(from, source) || !Resolve(to, target)) return false;
  // The kernel refuses atomically when the target exists; the fallback for
  // file systems without that flag checks first.
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL or ENOSYS means the flag is unsupported; any other failure, such as EEXIST, is reported
  // as it is.
  if (errno == EINVAL || errno == ENOSYS) {
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) {
      SetError(EEXIST);
      return false;
    }
    if (::rename(source.c_str(), target.c_str()) == 0) return true;
  }
  SetError(errno);
  return false;
}

bool CopyFile(std::u16string_view from, std::u16string_view to, bool failIfExists) {
  std::string source, target;
  if (!Resolve(from, source) || !Resolve(to, target)) return false;
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetError(errno);
    return false;
  }
  struct stat sst, tst;
  // The same device and inode means both paths name one file, as with case variants or links.
  bool sameFile = ::fstat(in, &sst) == 0 && HostStat(target, tst) && sst.st_dev == tst.st_dev &&
                  sst.st_ino == tst.st_ino;
  if (sameFile || S_ISDIR(sst.st_mode)) {
    // Copying a file onto itself would truncate it before reading it.
    ::close(in);
    SetError(sameFile ? EEXIST : EISDIR);
    // A copy onto itself is an error with failIfExists and a no-op success without it, and EEXIST
    // is recorded either way; a folder as the source fails with EISDIR.
    return sameFile && !failIfExists;
  }
  // Copy into a temporary beside the target, then rename over it, so that a
  // failed copy never leaves a half-written target.
  std::string temp = target + ".copy-" + std::to_string(::getpid());
  // The temporary takes the source's permission bits, and its name holds the process id, so two
  // processes copying to one target use different names.
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, sst.st_mode & 0777);
  bool ok = out >= 0;
  if (!ok) SetError(errno);
  char buffer[65536];
  while (ok) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      SetError(errno);
      ok = false;
    }
    // got is 0 at end of file; a read error has already cleared ok.
    if (got <= 0) break;
    for (ssize_t done = 0; ok && done < got;) {
      ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        SetError(errno);
        ok = false;
      } else {
        done += put;
      }
    }
  }
  ::close(in);
  // close can report a delayed write error, so its result counts; an earlier error is kept
  // instead.
  if (out >= 0 && ::close(out) != 0 && ok) {
    SetError(errno);
    ok = false;
  }
  if (ok) {
    // With failIfExists the temporary is renamed only if the target is absent; otherwise rename
    // replaces the target.
    int rc = failIfExists ? ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE)
                          : ::rename(temp.c_str(), target.c_str());
    if (rc != 0 && failIfExists && (errno == EINVAL || errno == ENOSYS)) {
      rc = ::link(temp.c_str(), target.c_str());  // link refuses an existing target too
    }
    if (rc != 0) {
      SetError(errno);
      ok = false;
    }
  }
  ::unlink(temp.c_str());  // gone after a rename; a leftover otherwise
  return ok;
}

bool CreateDirectory(std::u16string_view devicePath) {
  std::string host;
  if (!Resolve(devicePath, host)) return false;
  // An existing folder is not an error; parent folders are not created.
  if (::mkdir(host.c_str(), 0755) != 0 && errno != EEXIST) SetError(errno);
  struct stat st;
  // True only when a folder stands there afterwards, so an existing file at the path gives false.
  return HostStat(host, st) && S_ISDIR(st.st_mode);
}

bool FileExists(std::u16string_view devicePath) {
  std::string host;
  struct stat st;
  // Uses DeviceToHostPath directly, so a bad path sets no error text; stat follows links.
  return DeviceToHostPath(devicePath, host) && HostStat(host, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::u16string_view devicePath) {
  std::string host;
  struct stat st;
  return DeviceToHostPath(devicePath, host) && HostStat(host, st) && S_ISDIR(st.st_mode);
}

std::int64_t FileLength(std::u16string_view devicePath) {
  std::string host;
  struct stat st;
  if (!DeviceToHostPath(devicePath, host) || !HostStat(host, st) || S_ISDIR(st.st_mode)) return -1;
  return st.st_size;
}

bool FindFiles(std::u16string_view folder, std::u16string_view pattern, std::vector<FindEntry>& out) {
  out.clear();
  std::string host;
  if (!Resolve(folder, host)) return false;
  DIR* dir = ::opendir(host.c_str());
  if (!dir) {
    SetError(errno);
    return false;
  }
  // "*.*" is the phone's way of saying every name, dotted or not.
  bool everything = pattern == u"*.*" || pattern == u"*" || pattern.empty();
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::u16string wide = Utf8ToWide(name);
    // Other patterns go through WildcardMatch, which ignores case.
    if (!everything && !WildcardMatch(pattern, wide)) continue;
    struct stat st;
    if (!HostStat(host + "/" + name, st)) continue;  // a dangling link
    FindEntry found;
    found.name = std::move(wide);
    found.isDirectory = S_ISDIR(st.st_mode);
    // Folders report size 0.
    found.size = found.isDirectory ? 0 : st.st_size;
    out.push_back(std::move(found));
  }
  ::closedir(dir);
  std::sort(out.begin(), out.end(), [](const FindEntry& a, const FindEntry& b) {
    int c = CompareNoCase(a.name, b.name);
    // Case-insensitive order, with an exact comparison breaking ties, so names that differ only in
    // case keep a fixed order.
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return true;
}

}  // namespace plat
