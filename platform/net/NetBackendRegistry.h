// The registry entries that make a backend's connection visible to programs
// that read the Connection Manager's configuration: the provider key two
// levels below "Comm\ConnMgr\Providers" holding "Connections", and the
// destination networks under "Comm\ConnMgr\Destinations".
#pragma once

#include <string>
#include <string_view>

#include "platform/net/ConnMgr.h"

namespace plat {

// "Comm\ConnMgr\Providers\{...}\Device": where both backends register.
extern const char16_t kNetProviderKey[];

// Creates (or leaves as it is) the connection's key with "ConnectionGUID"
// and, when `destination` is not empty, "DestId" equal to that destination's
// "DestId" (the destination is created with a fresh GUID when missing).
// `overwrite` false keeps values already present, so that a user's edits
// survive the next seeding.
bool NetRegisterConnection(std::u16string_view name, const Guid& guid,
                           std::u16string_view destination, bool overwrite);

// A string value of the connection's key ("DialCommand", ...); empty when
// missing.
std::u16string NetConnectionValue(std::u16string_view name, std::u16string_view value);

// The backend setting ("System\Network", "Backend").
std::u16string NetReadBackendSetting();
bool NetWriteBackendSetting(std::u16string_view value);

}  // namespace plat
