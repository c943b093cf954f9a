/*
 * Turns a bookmark tree into menu entries. Nodes with id 0 are groups and become popup submenus,
 * filled by recursion. Other nodes are links and become items with command id base + id - 1.
 * BuildBookmarkMenu holds the list's lock for the whole walk. AppendBookmarkSubmenu wraps that
 * walk in one popup and destroys the popup when nothing was added.
 */
#include "app/BookmarkMenu.h"

#include "online/CVelFavourite.h"

namespace {

int AddLevel(const CVelFavouriteNode* node, plat::HMenu menu, std::uint32_t base, std::uint32_t limit, int depth) {
  int added = 0;
  for (; node; node = node->nextSibling) {
    if (node->id == 0) {
      // A group nested deeper than kMaxGroupDepth is dropped together with everything inside it.
      if (depth >= CVelFavourite::kMaxGroupDepth) continue;
      plat::HMenu sub = plat::CreatePopupMenu();
      if (AddLevel(node->firstChild, sub, base, limit, depth + 1) > 0 &&
          plat::AppendMenu(menu, plat::MF_POPUP, reinterpret_cast<std::uintptr_t>(sub), node->name)) {
        ++added;
      } else {
        plat::DestroyMenu(sub);  // an empty group shows nothing
      }
    } else {
      // With base 4864, link id 1 gets 4864 and link id 3 gets 4866.
      std::uint32_t id = base + static_cast<std::uint32_t>(node->id) - 1;
      if (id >= limit) continue;
      if (plat::AppendMenu(menu, plat::MF_STRING, id, node->name)) ++added;
    }
  }
  return added;
}

}  // namespace

int BuildBookmarkMenu(CVelFavourite& list, plat::HMenu menu, std::uint32_t base, std::uint32_t limit) {
  list.Lock();
  int added = AddLevel(list.Root(), menu, base, limit, 0);
  list.Unlock();
  return added;
}

int AppendBookmarkSubmenu(CVelFavourite& list, plat::HMenu menu, std::u16string_view caption, std::uint32_t base,
                          std::uint32_t limit) {
  plat::HMenu sub = plat::CreatePopupMenu();
  if (BuildBookmarkMenu(list, sub, base, limit) > 0 &&
      plat::AppendMenu(menu, plat::MF_POPUP, reinterpret_cast<std::uintptr_t>(sub), caption))
    return 1;
  plat::DestroyMenu(sub);
  return 0;
}

std::uint32_t BookmarkIdSpan(CVelFavourite& list) {
  std::int32_t next = list.GetNextId();
  // A next id of 5 gives 4; a next id of 1 or less gives 0.
  return next > 1 ? static_cast<std::uint32_t>(next - 1) : 0;
}
