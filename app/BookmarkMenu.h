// The bookmark lists as menus: groups become submenus, links become items
// numbered from a base id in the order the list numbered them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/Menu.h"

class CVelFavourite;

// Appends the list's tree to `menu`; link n gets the id base + n - 1.
// Links whose id would reach `limit` are left out. Returns the items added.
int BuildBookmarkMenu(CVelFavourite& list, plat::HMenu menu, std::uint32_t base, std::uint32_t limit);
// The same tree as one submenu titled `caption`, appended when it has items.
int AppendBookmarkSubmenu(CVelFavourite& list, plat::HMenu menu, std::u16string_view caption, std::uint32_t base,
                          std::uint32_t limit);
// Ids the list's links take: its highest link id.
std::uint32_t BookmarkIdSpan(CVelFavourite& list);
