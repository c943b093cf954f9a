/*
 * Keeps the Today item's registry key in step with a stored description. The constructor opens the
 * Items key once, and Register, Enable, Disable and Remove write or delete the item key below it.
 * Each change of Enabled goes through SetEnabled, which also posts the rebuild request so the
 * Today screen reloads. When the Items key failed to open, items_ stays 0 and every method reports
 * failure.
 */
#include "today/CTodayManager.h"

#include "platform/shell/Today.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

// Posted rather than sent, so the caller never waits for the Today screen; the result only says
// whether the post was queued.
bool RequestTodayRebuild() {
  return plat::PostMessage(plat::GetDesktopWindow(), plat::WM_WININICHANGE, plat::kTodayRebuild, 0);
}

CTodayManager::CTodayManager(const TodayItemDescription& description) : description_(description) {
  // Copied arrays may come without a terminator; cut them at the end.
  description_.name[259] = 0;
  description_.dllPath[259] = 0;
  if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, plat::kTodayItemsKey, &items_) != plat::ERROR_SUCCESS)
    items_ = 0;
}

CTodayManager::~CTodayManager() {
  if (items_) plat::RegCloseKey(items_);
}

int CTodayManager::Status() {
  if (!items_) return kTodayItemsKeyFailed;
  plat::RegKey item;
  if (item.Open(items_, description_.name) != plat::ERROR_SUCCESS) return kTodayItemAbsent;
  std::uint32_t enabled = 0;
  if (plat::RegQueryDword(item.Get(), u"Enabled", &enabled) != plat::ERROR_SUCCESS || enabled == 0)
    return kTodayItemDisabled;
  return kTodayItemEnabled;
}

bool CTodayManager::Register() {
  if (!items_) return false;
  bool written = true;
  {
    plat::RegKey item;
    if (item.Create(items_, description_.name) != plat::ERROR_SUCCESS) return false;
    // Every value is attempted even after one fails; written only records whether all of them
    // succeeded.
    written &= plat::RegSetDword(item.Get(), u"Enabled", description_.enabled) == plat::ERROR_SUCCESS;
    written &= plat::RegSetDword(item.Get(), u"Options", description_.options) == plat::ERROR_SUCCESS;
    written &= plat::RegSetDword(item.Get(), u"Type", description_.type) == plat::ERROR_SUCCESS;
    written &= plat::RegSetDword(item.Get(), u"Selectability", description_.selectability) == plat::ERROR_SUCCESS;
    written &= plat::RegSetString(item.Get(), u"DLL", description_.dllPath) == plat::ERROR_SUCCESS;
  }
  // Runs after the inner scope has closed the item key. It writes Enabled again and posts the
  // rebuild, and its result does not change what Register returns.
  if (description_.enabled == 1) SetEnabled(1, false);
  return written;
}

bool CTodayManager::Enable(bool registerIfMissing) { return SetEnabled(1, registerIfMissing); }

bool CTodayManager::Disable() { return SetEnabled(0, false); }

bool CTodayManager::Remove() {
  if (!items_) return false;
  return plat::RegDeleteKey(items_, description_.name) == plat::ERROR_SUCCESS;
}

bool CTodayManager::SetEnabled(std::uint32_t enabled, bool registerIfMissing) {
  if (!items_) return false;
  bool written = false;
  {
    plat::RegKey item;
    if (item.Open(items_, description_.name) != plat::ERROR_SUCCESS)
      return registerIfMissing ? Register() : false;
    written = plat::RegSetDword(item.Get(), u"Enabled", enabled) == plat::ERROR_SUCCESS;
  }
  // Posted even when the write failed.
  RequestTodayRebuild();
  return written;
}
