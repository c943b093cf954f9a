// The library's string table; its icons are embedded by the build.
#include "platform/win/Resource.h"

namespace {

const plat::ResourceEntry kStrings[] = {
    {plat::ResourceKind::String, 1, u"Peekstrip", 0},
};
plat::ResourceRegistration g_strings(kStrings);

}  // namespace
