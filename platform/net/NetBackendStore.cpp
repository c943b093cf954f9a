/*
 * Implements the backends' shared state files: a per-root folder made lazily, a flock writer lock,
 * whole-file reads cached by device and inode, replacement through a temporary file and rename,
 * and a tab-separated line format. Writers take NetStateLock, read the file again and replace it.
 * Readers only call NetReadStateFile.
 */
#include "platform/net/NetBackendStore.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <mutex>

#include "platform/fs/DeviceFs.h"

namespace plat {

namespace {
// Zero lets the real clock run; any other value is returned as the time.
std::atomic<std::int64_t> g_fixedClockMs{0};

// The folder is made once per root, not before every read; a writer that
// finds it gone makes it again.
std::mutex g_folderLock;
// The folder last made or found, guarded by g_folderLock. A new DeviceRoot differs from it, so its
// folder is made again.
std::string g_madeFolder;

bool MakeFolderOf(const std::string& path) {
  std::string dir = path.substr(0, path.rfind('/'));
  return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// open(2) of a file in the state folder, making the folder when it is gone.
int OpenInFolder(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  // The retry happens only for a create that failed with ENOENT. It covers a folder removed after
  // NetStatePath remembered it.
  if (fd < 0 && errno == ENOENT && (flags & O_CREAT) && MakeFolderOf(path))
    fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  return fd;
}

}  // namespace

std::string NetStatePath(std::string_view file) {
  std::string root = DeviceRoot();
  if (root.empty()) return {};
  std::string dir = root + "/.net";
  std::lock_guard<std::mutex> hold(g_folderLock);
  if (dir != g_madeFolder) {
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return {};
    g_madeFolder = dir;
  }
  return dir + "/" + std::string(file);
}

NetStateLock::NetStateLock() {
  std::string path = NetStatePath("lock");
  if (path.empty()) return;
  int fd = OpenInFolder(path, O_RDWR | O_CREAT);
  if (fd < 0) return;
  // EINTR retries the wait. Any other error closes the file and leaves the lock not held.
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd);
      return;
    }
  }
  fd_ = fd;
}

NetStateLock::~NetStateLock() {
  if (fd_ >= 0) close(fd_);  // closing drops the lock
}

bool NetReadDescriptor(int fd, std::string& out) {
  out.clear();
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    // On a later error, out keeps the partial text but the result is false.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

namespace {

// The text of state files read before, kept while the same file is at the
// path: writers never change a file in place, they rename a new one over
// it, so the same file (device and inode) means the same text. The kept
// descriptor stays open, so the inode cannot be handed to a new file. A few
// files are kept; the host backend reads its baselines every pass.
struct KeptFile {
  std::string path;
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  std::string text;
};
constexpr std::size_t kKeptFiles = 4;
std::mutex g_keptLock;
std::vector<KeptFile> g_kept;  // the most recently read last

}  // namespace

bool NetReadStateFile(const std::string& path, std::string& out) {
  out.clear();
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
  std::lock_guard<std::mutex> hold(g_keptLock);
  auto kept = std::find_if(g_kept.begin(), g_kept.end(), [&](const KeptFile& k) { return k.path == path; });
  // A hit needs the same path, device and inode. A rename over the path changes the inode, so the
  // text is read again.
  if (kept != g_kept.end() && kept->device == st.st_dev && kept->inode == st.st_ino) {
    out = kept->text;
    return true;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  // fstat on the open descriptor replaces the earlier stat. The kept identity is then that of the
  // file actually read, even if a rename came between stat and open.
  if (fstat(fd, &st) != 0 || !NetReadDescriptor(fd, out)) {
    close(fd);
    out.clear();
    return false;
  }
  // A stale entry for this path is closed and dropped. Otherwise, with four kept, the least
  // recently read entry at the front makes room.
  if (kept != g_kept.end()) {
    close(kept->fd);
    g_kept.erase(kept);
  } else if (g_kept.size() >= kKeptFiles) {
    close(g_kept.front().fd);
    g_kept.erase(g_kept.begin());
  }
  g_kept.push_back(KeptFile{path, fd, st.st_dev, st.st_ino, out});
  return true;
}

bool NetReplaceStateFile(const std::string& path, std::string_view content) {
  std::string temp = path + ".new";
  // Every writer uses the same ".new" name, so writers must hold NetStateLock.
  int fd = OpenInFolder(temp, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A failed write removes the temporary file and leaves the old file untouched.
    if (n <= 0) {
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // close can report a deferred write error. The rename then swaps in the whole file at once.
  if (close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

const std::string* NetStateLine::Find(std::string_view key) const {
  for (const auto& [k, v] : fields)
    if (k == key) return &v;
  return nullptr;
}

std::uint64_t NetStateLine::Number(std::string_view key, std::uint64_t fallback) const {
  const std::string* v = Find(key);
  if (!v) return fallback;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
  // The whole value must be decimal digits within 64 bits: "42" gives 42, while "", "-1", "4 2" or
  // "42x" give the fallback.
  if (ec != std::errc() || end != v->data() + v->size()) return fallback;
  return n;
}

std::vector<NetStateLine> NetParseState(std::string_view text) {
  std::vector<NetStateLine> lines;
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    // Empty lines and '#' lines are skipped. A last line without a newline is still parsed, and a
    // CR stays in its last field.
    if (line.empty() || line[0] == '#') continue;
    NetStateLine parsed;
    bool first = true;
    while (true) {
      std::size_t tab = line.find('\t');
      std::string_view field = line.substr(0, tab);
      if (first) {
        parsed.kind = std::string(field);
        first = false;
      } else {
        std::size_t eq = field.find('=');
        // A field without '=' is dropped. The first '=' splits, so "a=b=c" gives key a and value
        // "b=c".
        if (eq != std::string_view::npos)
          parsed.fields.emplace_back(std::string(field.substr(0, eq)), std::string(field.substr(eq + 1)));
      }
      if (tab == std::string_view::npos) break;
      line = line.substr(tab + 1);
    }
    lines.push_back(std::move(parsed));
  }
  return lines;
}

void NetAppendStateLine(std::string& out, std::string_view kind,
                        const std::vector<std::pair<std::string, std::string>>& fields) {
  out += kind;
  for (const auto& [k, v] : fields) {
    out += '\t';
    out += k;
    out += '=';
    out += v;
  }
  out += '\n';
}

std::int64_t NetNowMs() {
  if (std::int64_t fixed = g_fixedClockMs.load()) return fixed;
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

void NetSetClockForTest(std::int64_t ms) { g_fixedClockMs = ms; }

bool NetParseIpv4(std::string_view text, std::uint32_t& out) {
  std::string s(text);
  in_addr a{};
  // inet_pton needs a terminated string, hence the copy. It takes only four dotted decimal parts
  // and leaves out untouched on failure.
  if (inet_pton(AF_INET, s.c_str(), &a) != 1) return false;
  out = a.s_addr;
  return true;
}

std::string NetIpv4Text(std::uint32_t address) {
  in_addr a{};
  a.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

}  // namespace plat
