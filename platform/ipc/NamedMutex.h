// The named mutex, used only as a try-lock: creating it with initial
// ownership either makes this handle the owner or reports that somebody
// else is inside. Nobody ever waits. Backed by flock on a lock file, so the
// kernel drops the ownership of a holder that dies.
#pragma once

#include <string_view>

namespace plat {

class NamedMutex {
 public:
  enum class Result {
    Owned,          // this handle owns the mutex until Close
    AlreadyExists,  // another handle owns it; this one holds nothing
    Failed,         // no name, or the lock file cannot be had
  };

  NamedMutex() = default;
  ~NamedMutex() { Close(); }
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Fails when this handle already owns a mutex.
  Result CreateOwned(std::u16string_view name);
  bool IsOwned() const { return fd_ >= 0; }
  // Ends ownership; closing is the only release.
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace plat
