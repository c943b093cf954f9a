// The named mutex, used only as a try-lock: creating it with initial
// ownership either makes this handle the owner or reports that somebody
// else is inside. Nobody ever waits. Backed by a lock on a byte of the
// object's file in the user's private folder, so the kernel drops the
// ownership of a holder that dies. The handle keeps its file open between
// accesses (an access costs one lock call and one check of the name), and
// the file goes when the last handle of every process is destroyed.
#pragma once

#include <string>
#include <string_view>

#include "platform/ipc/IpcName.h"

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
  bool IsOwned() const { return owned_; }
  // Ends ownership; closing is the only release.
  void Close();

 private:
  IpcFile file_;
  std::u16string name_;
  bool owned_ = false;
};

}  // namespace plat
