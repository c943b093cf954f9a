// Menu data: items, their states, and lookup by command or position.
#include "platform/win/Menu.h"

#include <memory>
#include <vector>

#include "platform/win/MenuData.h"
#include "platform/win/Resource.h"

namespace plat {

// Deleting a menu frees its whole submenu tree, because each submenu's destructor does the same.
Menu::~Menu() {
  for (MenuItem& i : items)
    if (i.popup) delete i.popup;
}

// By command the search is depth-first: item i, then its submenu, before item i+1. Popups and
// separators never match by id. holder and position name the level that actually holds the match,
// e.g. id 5 found in the submenu at position 2 sets holder to that submenu.
MenuItem* Menu::Find(std::uint32_t item, std::uint32_t flags, Menu** holder, int* position) {
  if (flags & MF_BYPOSITION) {
    // item is unsigned, so only a position past the end fails.
    if (item >= items.size()) return nullptr;
    if (holder) *holder = this;
    if (position) *position = static_cast<int>(item);
    return &items[item];
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].popup && !(items[i].flags & MF_SEPARATOR) && items[i].id == item) {
      if (holder) *holder = this;
      if (position) *position = static_cast<int>(i);
      return &items[i];
    }
    if (items[i].popup)
      if (MenuItem* found = items[i].popup->Find(item, flags, holder, position)) return found;
  }
  return nullptr;
}

namespace {

MenuItem MakeItem(std::uint32_t flags, std::uintptr_t idOrPopup, std::u16string_view text) {
  MenuItem i;
  // Only the state bits are kept; MF_BYPOSITION and MF_END never reach an item, so GetMenuState
  // reports just these.
  i.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
  if (flags & MF_POPUP)
    i.popup = reinterpret_cast<Menu*>(idOrPopup);
  else
    i.id = static_cast<std::uint32_t>(idOrPopup);
  // Separators keep an empty text.
  if (!(flags & MF_SEPARATOR)) i.text = std::u16string(text);
  return i;
}

}  // namespace

// The caller owns the new menu until it is appended as a submenu or destroyed.
HMenu CreatePopupMenu() { return new Menu(); }

bool DestroyMenu(HMenu menu) {
  if (!menu) return false;
  delete menu;
  return true;
}

bool AppendMenu(HMenu menu, std::uint32_t flags, std::uintptr_t idOrPopup, std::u16string_view text) {
  // MF_POPUP with no submenu is rejected, so a popup item always has a menu.
  if (!menu || ((flags & MF_POPUP) && !idOrPopup)) return false;
  menu->items.push_back(MakeItem(flags, idOrPopup, text));
  return true;
}

bool InsertMenu(HMenu menu, std::uint32_t item, std::uint32_t flags, std::uintptr_t idOrPopup,
                std::u16string_view text) {
  if (!menu || ((flags & MF_POPUP) && !idOrPopup)) return false;
  Menu* holder = menu;
  // Starts at the end, so a position past the end appends.
  int position = static_cast<int>(menu->items.size());
  if (flags & MF_BYPOSITION) {
    if (item < menu->items.size()) position = static_cast<int>(item);
  } else if (!menu->Find(item, MF_BYCOMMAND, &holder, &position)) {
    return false;
  }
  holder->items.insert(holder->items.begin() + position, MakeItem(flags, idOrPopup, text));
  return true;
}

// Shared by RemoveMenu and DeleteMenu; only DeleteMenu frees a submenu, while RemoveMenu leaves it
// to the caller.
static bool Take(HMenu menu, std::uint32_t item, std::uint32_t flags, bool destroy) {
  if (!menu) return false;
  Menu* holder = nullptr;
  int position = -1;
  if (!menu->Find(item, flags, &holder, &position)) return false;
  MenuItem& i = holder->items[position];
  if (destroy && i.popup) delete i.popup;
  i.popup = nullptr;
  holder->items.erase(holder->items.begin() + position);
  return true;
}

bool RemoveMenu(HMenu menu, std::uint32_t item, std::uint32_t flags) { return Take(menu, item, flags, false); }
bool DeleteMenu(HMenu menu, std::uint32_t item, std::uint32_t flags) { return Take(menu, item, flags, true); }

int GetMenuItemCount(HMenu menu) { return menu ? static_cast<int>(menu->items.size()) : -1; }

std::uint32_t GetMenuItemID(HMenu menu, int position) {
  if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return kMenuFailed;
  const MenuItem& i = menu->items[position];
  // A popup item has no command, so it reports kMenuFailed.
  return i.popup ? kMenuFailed : i.id;
}

HMenu GetSubMenu(HMenu menu, int position) {
  if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
  return menu->items[position].popup;
}

std::u16string GetMenuString(HMenu menu, std::uint32_t item, std::uint32_t flags) {
  MenuItem* i = menu ? menu->Find(item, flags) : nullptr;
  return i ? i->text : std::u16string();
}

std::uint32_t GetMenuState(HMenu menu, std::uint32_t item, std::uint32_t flags) {
  MenuItem* i = menu ? menu->Find(item, flags) : nullptr;
  return i ? i->flags : kMenuFailed;
}

std::uint32_t CheckMenuItem(HMenu menu, std::uint32_t item, std::uint32_t flags) {
  MenuItem* i = menu ? menu->Find(item, flags) : nullptr;
  if (!i) return kMenuFailed;
  // Only the MF_CHECKED bit of flags is applied, e.g. MF_BYPOSITION | MF_UNCHECKED clears the
  // check; the old bit comes back as MF_CHECKED or 0.
  std::uint32_t previous = i->flags & MF_CHECKED;
  i->flags = (i->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

std::uint32_t EnableMenuItem(HMenu menu, std::uint32_t item, std::uint32_t flags) {
  MenuItem* i = menu ? menu->Find(item, flags) : nullptr;
  if (!i) return kMenuFailed;
  // As with checking, only MF_GRAYED and MF_DISABLED are applied and returned.
  std::uint32_t previous = i->flags & (MF_GRAYED | MF_DISABLED);
  i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

namespace {

// Builds one level from the template; `at` moves past it.
bool BuildLevel(HMenu menu, const MenuTemplateItem* items, std::size_t count, std::size_t& at) {
  // Each item is consumed once; a popup recurses and consumes its children up to the one marked
  // MF_END. For example, File (popup), Open, Exit (end), Help (end) gives a top level of File and
  // Help, where File holds Open and Exit.
  while (at < count) {
    const MenuTemplateItem& t = items[at++];
    // MF_END only marks template structure and is not an item state.
    std::uint32_t flags = t.flags & ~MF_END;
    if (flags & MF_POPUP) {
      HMenu sub = CreatePopupMenu();
      if (!BuildLevel(sub, items, count, at)) {
        DestroyMenu(sub);
        return false;
      }
      // The level now owns sub.
      AppendMenu(menu, flags, reinterpret_cast<std::uintptr_t>(sub), t.text ? t.text : u"");
    } else {
      AppendMenu(menu, flags, t.id, t.text ? t.text : u"");
    }
    // The marked item is added before its level closes.
    if (t.flags & MF_END) return true;
  }
  return true;  // the top level may end with the data
}

}  // namespace

// The entry's size is taken as the count of template items.
HMenu LoadMenu(Instance module, std::uint32_t id) {
  const ResourceEntry* e = FindResource(module, ResourceKind::Menu, id);
  if (!e || !e->data) return nullptr;
  HMenu menu = CreatePopupMenu();
  std::size_t at = 0;
  // The menu is returned even if the template built nothing.
  BuildLevel(menu, static_cast<const MenuTemplateItem*>(e->data), e->size, at);
  return menu;
}

}  // namespace plat
