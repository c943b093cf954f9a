// Any bytes as a downloaded update reply: reading must end, and wherever
// the reply's download address points, the new version lands inside the
// folder the user chose.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/online/FuzzDeviceFile.h"
#include "online/AboutOnline.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!onlinefuzz::WriteInput(u"\\WhatNew.xml", data, size)) return 0;
  UpdateNotes notes;
  if (!ReadUpdateNotes(u"\\WhatNew.xml", notes)) return 0;
  const std::u16string folder = u"\\Chosen\\";
  const std::u16string target = NewVersionDestination(folder, notes.downloadUrl);
  Check(target.compare(0, folder.size(), folder) == 0);
  const std::u16string name = target.substr(folder.size());
  Check(!name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\:") == std::u16string::npos);
  return 0;
}
