// The Today item's registry entry: the key "Bytrove" below
// "SOFTWARE\Microsoft\Today\Items", which the Today screen reads to load the
// plug-in. Registering writes the item's values; enabling and disabling flip
// "Enabled" and ask the Today screen to rebuild itself.
#pragma once

#include <cstdint>

#include "platform/registry/Registry.h"

// What the item is registered with; the manager keeps a copy.
struct TodayItemDescription {
  char16_t name[260] = {};     // the item key's name
  char16_t dllPath[260] = {};  // the library the Today screen loads
  std::uint32_t type = 4;
  std::uint32_t options = 0;
  std::uint32_t enabled = 1;
  std::uint32_t selectability = 1;
};

// Status() results.
constexpr int kTodayItemAbsent = 0;       // no item key
constexpr int kTodayItemDisabled = 2;     // key present, Enabled 0 or unreadable
constexpr int kTodayItemEnabled = 3;
constexpr int kTodayItemsKeyFailed = 12;  // the Items key could not be opened

class CTodayManager {
 public:
  // Opens the Items key for the manager's lifetime.
  explicit CTodayManager(const TodayItemDescription& description);
  virtual ~CTodayManager();
  CTodayManager(const CTodayManager&) = delete;
  CTodayManager& operator=(const CTodayManager&) = delete;

  int Status();
  // Writes the item's values (and enables it when the description says so).
  // True only when every value was written.
  bool Register();
  // Writes Enabled and posts the rebuild request. With registerIfMissing, a
  // missing item key is registered instead. False when the key could not be
  // opened or the value not written.
  bool Enable(bool registerIfMissing);
  bool Disable();
  // Deletes the item key with its values.
  bool Remove();

  const TodayItemDescription& Description() const { return description_; }

 private:
  bool SetEnabled(std::uint32_t enabled, bool registerIfMissing);

  TodayItemDescription description_;
  plat::HKEY items_ = 0;  // 0 when the Items key failed to open
};

// Asks the Today screen to reload its items: WM_WININICHANGE with 0xF2
// posted to the desktop window.
bool RequestTodayRebuild();
