#include "platform/ipc/FileMapping.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/ipc/IpcName.h"

namespace plat {

namespace {

bool Lock(int fd, int op) {
  int rc;
  do {
    rc = flock(fd, op);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Opening and closing handles take this lock for a few calls each, so the
// count of open handles (shared locks on the ".refs" file) and the block's
// existence change together. A holder that dies drops it.
class OpenCloseLock {
 public:
  explicit OpenCloseLock(const std::string& base) {
    fd_ = open((base + ".open").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0 && !Lock(fd_, LOCK_EX)) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~OpenCloseLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

bool FileMapping::Create(std::u16string_view name, std::uint32_t size) {
  if (IsOpen() || size == 0) return false;
  std::string base = IpcHostPath(name, "");
  if (base.empty() || base.size() + 8 > sizeof path_) return false;
  OpenCloseLock guard(base);
  if (!guard.Held()) return false;
  int refs = open((base + ".refs").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (refs < 0) return false;
  std::string map = base + ".map";
  // No other handle open: whatever block is there was left by handles
  // that died, and is gone as far as the device knows.
  if (Lock(refs, LOCK_EX | LOCK_NB)) unlink(map.c_str());
  if (!Lock(refs, LOCK_SH)) {
    close(refs);
    return false;
  }
  bool existed = false;
  int fd = open(map.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    existed = true;
    fd = open(map.c_str(), O_RDWR | O_CLOEXEC);
  }
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 ||
      (static_cast<std::uint64_t>(st.st_size) < size && ftruncate(fd, size) != 0)) {
    if (fd >= 0) close(fd);
    close(refs);
    return false;
  }
  mapFd_ = fd;
  refsFd_ = refs;
  existed_ = existed;
  size_ = existed && static_cast<std::uint64_t>(st.st_size) > size ? static_cast<std::uint32_t>(st.st_size) : size;
  std::memcpy(path_, base.c_str(), base.size() + 1);
  return true;
}

void FileMapping::Close() {
  if (!IsOpen()) return;
  std::string base = path_;
  {
    OpenCloseLock guard(base);
    // The last handle takes the block with it.
    if (guard.Held() && Lock(refsFd_, LOCK_EX | LOCK_NB)) unlink((base + ".map").c_str());
    close(mapFd_);
    close(refsFd_);
  }
  mapFd_ = refsFd_ = -1;
  existed_ = false;
  size_ = 0;
  path_[0] = 0;
}

bool MappedView::Map(const FileMapping& mapping, bool writable) {
  if (data_ || !mapping.IsOpen()) return false;
  int prot = PROT_READ | (writable ? PROT_WRITE : 0);
  void* p = mmap(nullptr, mapping.size_, prot, MAP_SHARED, mapping.mapFd_, 0);
  if (p == MAP_FAILED) return false;
  data_ = p;
  size_ = mapping.size_;
  return true;
}

void MappedView::Unmap() {
  if (data_) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace plat
