/*
 * Reads the HTTP client's settings from the device registry; each value that is missing or refused
 * keeps the default set in InternetSettings.
 */
#include "platform/net/InternetSettings.h"

#include <unistd.h>

#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"

namespace plat {

InternetSettings ReadInternetSettings() {
  InternetSettings settings;
  RegKey key;
  // Without the key every field keeps its default.
  if (key.Open(HKEY_LOCAL_MACHINE, kInternetSettingsKey) != ERROR_SUCCESS) return settings;
  std::u16string caFile;
  if (RegQueryString(key.Get(), kInternetCaFileValue, &caFile) == ERROR_SUCCESS) {
    caFile = Trim(caFile);
    // A leading slash marks a host path, which is kept as written; any other non-empty text is
    // mapped from a device path.
    if (!caFile.empty() && caFile.front() == u'/')
      settings.caFile = WideToUtf8(caFile);
    else if (!caFile.empty())
      DeviceToHostPath(caFile, settings.caFile);
    // A file that is not there (any more) must not cost the system's store.
    if (!settings.caFile.empty() && ::access(settings.caFile.c_str(), R_OK) != 0) settings.caFile.clear();
  }
  std::uint32_t value = 0;
  if (RegQueryDword(key.Get(), kInternetLowSpeedLimitValue, &value) == ERROR_SUCCESS) settings.lowSpeedLimit = value;
  // Zero is refused here, so 60 seconds stays, while a zero limit is taken as written.
  if (RegQueryDword(key.Get(), kInternetLowSpeedTimeValue, &value) == ERROR_SUCCESS && value != 0)
    settings.lowSpeedTime = value;
  return settings;
}

}  // namespace plat
