#include "today/plugin/PeekReader.h"

#include "platform/ipc/FileMapping.h"
#include "today/TodayBlock.h"

bool ReadPeekBlock(plat::NamedMutex& guard, PeekBlockContent& out) {
  if (guard.IsOwned()) return false;
  if (guard.CreateOwned(kTodayMutexName) != plat::NamedMutex::Result::Owned) return false;
  bool read = false;
  {
    plat::FileMapping mapping;
    // A copy of the block, not a view: a block cut short reads as zeros
    // instead of faulting the shell.
    char16_t block[kTodayBlockUnits];
    if (mapping.Create(kTodayMappingName, kTodayBlockBytes) && mapping.Read(block, kTodayBlockBytes)) {
      out = ParsePeekBlock(block, kTodayBlockUnits);
      read = true;
    }
  }
  guard.Close();
  return read;
}
