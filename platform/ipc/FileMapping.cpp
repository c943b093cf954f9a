#include "platform/ipc/FileMapping.h"

#include <errno.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace plat {

bool FileMapping::Create(std::u16string_view name, std::uint32_t size) {
  if (IsOpen() || size == 0) return false;
  if (!file_.Open(name, ".map")) return false;
  // No other handle open: whatever the file holds was left by handles that
  // died, and is gone as far as the device knows.
  existed_ = file_.OthersOpen();
  if (!existed_ && ftruncate(file_.Fd(), 0) != 0) {
    file_.Close();
    return false;
  }
  size_ = size;
  if (!KeepSize()) {
    Close();
    return false;
  }
  return true;
}

void FileMapping::Close() {
  file_.Close();
  existed_ = false;
  size_ = 0;
}

bool FileMapping::KeepSize() const {
  struct stat st;
  if (fstat(file_.Fd(), &st) != 0) return false;
  return static_cast<std::uint64_t>(st.st_size) >= size_ || ftruncate(file_.Fd(), size_) == 0;
}

bool FileMapping::Read(void* out, std::size_t size) const {
  if (!IsOpen() || size > size_) return false;
  auto* bytes = static_cast<char*>(out);
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = pread(file_.Fd(), bytes + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;  // cut short: the rest reads as zeros
    done += static_cast<std::size_t>(got);
  }
  std::memset(bytes + done, 0, size - done);
  return true;
}

bool FileMapping::Write(const void* data, std::size_t size) {
  if (!IsOpen() || size > size_) return false;
  const auto* bytes = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    ssize_t put = pwrite(file_.Fd(), bytes + done, size - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return KeepSize();
}

bool MappedView::Map(const FileMapping& mapping, bool writable) {
  if (data_ || !mapping.IsOpen()) return false;
  // A view over a file shorter than the block would fault on its tail.
  if (!mapping.KeepSize()) return false;
  int prot = PROT_READ | (writable ? PROT_WRITE : 0);
  void* p = mmap(nullptr, mapping.size_, prot, MAP_SHARED, mapping.file_.Fd(), 0);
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
