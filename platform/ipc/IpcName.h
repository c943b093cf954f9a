// Where a named object of the device lives on the host: a file under
// /dev/shm whose name carries a digest of the device root, so two device
// roots on one machine never meet in the same object.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The host path of the named object with a suffix (".map", ".lock"); empty
// when the name is empty.
std::string IpcHostPath(std::u16string_view name, std::string_view suffix);

}  // namespace plat
