// Device settings of the HTTP client, read from the device registry at the
// start of every transfer so that a change applies to the next one.
//
//   HKEY_LOCAL_MACHINE\Comm\Internet
//     "CAFile"        REG_SZ     an extra PEM file of trusted certificate
//                                authorities, besides the system's store: a
//                                host path ("/etc/...") or a device path;
//                                a file that cannot be read is ignored
//     "LowSpeedLimit" REG_DWORD  bytes per second below which a transfer
//                                counts as too slow (default 100; 0 = none)
//     "LowSpeedTime"  REG_DWORD  seconds a transfer may stay too slow before
//                                it is abandoned (default 60)
#pragma once

#include <cstdint>
#include <string>

namespace plat {

inline constexpr char16_t kInternetSettingsKey[] = u"Comm\\Internet";
inline constexpr char16_t kInternetCaFileValue[] = u"CAFile";
inline constexpr char16_t kInternetLowSpeedLimitValue[] = u"LowSpeedLimit";
inline constexpr char16_t kInternetLowSpeedTimeValue[] = u"LowSpeedTime";

inline constexpr std::uint32_t kDefaultLowSpeedLimit = 100;
inline constexpr std::uint32_t kDefaultLowSpeedTime = 60;

struct InternetSettings {
  std::string caFile;  // host path; empty: the system's store only
  std::uint32_t lowSpeedLimit = kDefaultLowSpeedLimit;
  std::uint32_t lowSpeedTime = kDefaultLowSpeedTime;
};

InternetSettings ReadInternetSettings();

}  // namespace plat
