#include "platform/ipc/NamedMutex.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/ipc/IpcName.h"

namespace plat {

NamedMutex::Result NamedMutex::CreateOwned(std::u16string_view name) {
  if (fd_ >= 0) return Result::Failed;
  std::string path = IpcHostPath(name, ".lock");
  if (path.empty()) return Result::Failed;
  // Each open is its own lock owner, so two handles of one process exclude
  // each other as two processes do.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Result::Failed;
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? Result::AlreadyExists : Result::Failed;
  }
  fd_ = fd;
  return Result::Owned;
}

void NamedMutex::Close() {
  // The lock file stays: removing it would let a late opener lock a
  // different file than the current owner holds.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace plat
