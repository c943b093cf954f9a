// Popup menus, tracked as a modal loop, and menu templates in resources.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/Types.h"

namespace plat {

class Menu;
using HMenu = Menu*;

constexpr std::uint32_t MF_STRING = 0x0000;
constexpr std::uint32_t MF_ENABLED = 0x0000;
constexpr std::uint32_t MF_UNCHECKED = 0x0000;
constexpr std::uint32_t MF_BYCOMMAND = 0x0000;
constexpr std::uint32_t MF_GRAYED = 0x0001;
constexpr std::uint32_t MF_DISABLED = 0x0002;
constexpr std::uint32_t MF_CHECKED = 0x0008;
constexpr std::uint32_t MF_POPUP = 0x0010;
constexpr std::uint32_t MF_END = 0x0080;  // templates: last item of a level
constexpr std::uint32_t MF_BYPOSITION = 0x0400;
constexpr std::uint32_t MF_SEPARATOR = 0x0800;

constexpr std::uint32_t TPM_LEFTALIGN = 0x0000;
constexpr std::uint32_t TPM_TOPALIGN = 0x0000;
constexpr std::uint32_t TPM_CENTERALIGN = 0x0004;
constexpr std::uint32_t TPM_RIGHTALIGN = 0x0008;
constexpr std::uint32_t TPM_VCENTERALIGN = 0x0010;
constexpr std::uint32_t TPM_BOTTOMALIGN = 0x0020;
constexpr std::uint32_t TPM_NONOTIFY = 0x0080;
constexpr std::uint32_t TPM_RETURNCMD = 0x0100;

constexpr std::uint32_t kMenuFailed = 0xFFFFFFFF;

HMenu CreatePopupMenu();
// Destroys the menu and its submenus.
bool DestroyMenu(HMenu menu);

// idOrPopup is the command id, or the submenu (cast) with MF_POPUP; the
// menu then owns the submenu.
bool AppendMenu(HMenu menu, std::uint32_t flags, std::uintptr_t idOrPopup, std::u16string_view text);
// Before the item given by command or by position (at the end when past it).
bool InsertMenu(HMenu menu, std::uint32_t item, std::uint32_t flags, std::uintptr_t idOrPopup,
                std::u16string_view text);
// Remove keeps a submenu alive (the caller owns it again); delete destroys it.
bool RemoveMenu(HMenu menu, std::uint32_t item, std::uint32_t flags);
bool DeleteMenu(HMenu menu, std::uint32_t item, std::uint32_t flags);
int GetMenuItemCount(HMenu menu);  // -1 for no menu
// The command of the item at a position; kMenuFailed for a popup or none.
std::uint32_t GetMenuItemID(HMenu menu, int position);
HMenu GetSubMenu(HMenu menu, int position);
std::u16string GetMenuString(HMenu menu, std::uint32_t item, std::uint32_t flags);
// The item's MF_ state bits; kMenuFailed when there is no such item.
std::uint32_t GetMenuState(HMenu menu, std::uint32_t item, std::uint32_t flags);
// Return the previous MF_CHECKED / MF_GRAYED state, kMenuFailed for none.
std::uint32_t CheckMenuItem(HMenu menu, std::uint32_t item, std::uint32_t flags);
std::uint32_t EnableMenuItem(HMenu menu, std::uint32_t item, std::uint32_t flags);

// Shows the menu with a corner at the screen point (TPM_ alignment) and
// runs a modal loop until an item is chosen or the menu is dismissed (a tap
// outside, Escape). The chosen command is sent to the owner as WM_COMMAND
// (not with TPM_NONOTIFY); with TPM_RETURNCMD it is returned, else nonzero
// when a command was chosen. 0 when dismissed.
std::uint32_t TrackPopupMenu(HMenu menu, std::uint32_t flags, int x, int y, Hwnd owner);

// A menu resource: items in order; MF_POPUP opens a level that the item
// marked MF_END closes.
struct MenuTemplateItem {
  std::uint32_t flags;
  std::uint32_t id;
  const char16_t* text;
};
// A new popup menu built from the module's menu resource; null when missing.
HMenu LoadMenu(Instance module, std::uint32_t id);

}  // namespace plat
