// The hive file shared by every process: lock, reread when changed, write
// through a temporary file and a rename.
#pragma once

#include <functional>

#include "platform/registry/Hive.h"
#include "platform/registry/Registry.h"

namespace plat {

// Runs `work` on the current tree while holding the process lock and the
// hive's file lock. `work` sets *changed when it modified the tree; the hive
// is then written before the lock is released. Callers serialise the calls
// of their process (the cached tree is process-wide).
RegResult WithHive(const std::function<RegResult(HiveKey& root, bool* changed)>& work);

// Forgets the cached tree so the next call rereads the file.
void ForgetHiveCache();

}  // namespace plat
