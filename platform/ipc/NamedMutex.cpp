#include "platform/ipc/NamedMutex.h"

namespace plat {

NamedMutex::Result NamedMutex::CreateOwned(std::u16string_view name) {
  if (owned_ || name.empty()) return Result::Failed;
  // The file of another name, or one removed behind the handles' back, is
  // let go for the one the name leads to now.
  if (file_.IsOpen() && (name_ != name || !file_.StillNamed())) file_.Close();
  if (!file_.IsOpen()) {
    if (!file_.Open(name, ".lock")) return Result::Failed;
    name_.assign(name);
  }
  if (!file_.TryLockByte()) return Result::AlreadyExists;
  owned_ = true;
  return Result::Owned;
}

void NamedMutex::Close() {
  if (owned_) file_.UnlockByte();
  owned_ = false;
}

}  // namespace plat
