// Fuzz inputs as device files: the reply parsers read what a download left
// on disk, so each input is written to one file in a private device root.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fs/DeviceFs.h"

namespace onlinefuzz {

// Writes the bytes to `path` (device path) in a device root made once per
// process; false when the file cannot be written.
inline bool WriteInput(std::u16string_view path, const std::uint8_t* data, std::size_t size) {
  static const bool rooted = [] {
    char pattern[] = "/tmp/bytrove-fuzz-online-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return false;
    plat::SetDeviceRootForTest(pattern);
    return true;
  }();
  if (!rooted) return false;
  auto file = plat::File::Open(path, "wb");
  return file && file->Write(data, size) == size;
}

}  // namespace onlinefuzz
