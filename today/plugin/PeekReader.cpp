#include "today/plugin/PeekReader.h"

#include "platform/ipc/FileMapping.h"
#include "today/TodayBlock.h"

bool ReadPeekBlock(plat::NamedMutex& guard, PeekBlockContent& out) {
  if (guard.IsOwned()) return false;
  if (guard.CreateOwned(kTodayMutexName) != plat::NamedMutex::Result::Owned) return false;
  bool read = false;
  {
    plat::FileMapping mapping;
    plat::MappedView view;
    if (mapping.Create(kTodayMappingName, kTodayBlockBytes) && view.Map(mapping, false)) {
      std::size_t units = view.Size() / 2 < kTodayBlockUnits ? view.Size() / 2 : kTodayBlockUnits;
      out = ParsePeekBlock(static_cast<const char16_t*>(view.Data()), units);
      read = true;
    }
  }
  guard.Close();
  return read;
}
