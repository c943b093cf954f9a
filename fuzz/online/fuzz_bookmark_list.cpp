// Any bytes as a downloaded bookmark list: loading must end, the tree must
// hold together, and every link the ids name must be found.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/online/FuzzDeviceFile.h"
#include "online/CVelFavourite.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!onlinefuzz::WriteInput(u"\\Favourite.xml", data, size)) return 0;
  CVelFavourite list;
  list.Open(u"\\Favourite.xml");
  const std::int32_t next = list.GetNextId();
  Check(next >= 1);

  // Walk the whole tree: links are numbered 1 .. next-1, each once.
  std::vector<bool> seen(static_cast<std::size_t>(next), false);
  std::vector<const CVelFavouriteNode*> pending;
  list.Lock();
  if (list.Root()) pending.push_back(list.Root());
  std::size_t nodes = 0;
  while (!pending.empty()) {
    const CVelFavouriteNode* node = pending.back();
    pending.pop_back();
    Check(++nodes <= size + 1);
    if (node->id != 0) {
      Check(node->id > 0 && node->id < next && !seen[static_cast<std::size_t>(node->id)]);
      seen[static_cast<std::size_t>(node->id)] = true;
      Check(node->firstChild == nullptr);
    }
    if (node->nextSibling) pending.push_back(node->nextSibling);
    if (node->firstChild) pending.push_back(node->firstChild);
  }
  list.Unlock();
  for (std::int32_t id = 1; id < next; ++id) {
    Check(seen[static_cast<std::size_t>(id)]);
    char16_t buffer[256];
    Check(list.GetAddress(id, buffer, 256) > 0);
  }
  char16_t none[4];
  Check(list.GetAddress(next, none, 4) == 0);
  return 0;
}
