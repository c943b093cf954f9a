// The Today screen's custom-item interface, shared by the device shell and
// the item libraries it loads (header only: an item library links nothing).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/Messages.h"
#include "platform/win/Types.h"

namespace plat {

class Painter;

// Where the Today screen finds its items.
inline constexpr char16_t kTodayItemsKey[] = u"SOFTWARE\\Microsoft\\Today\\Items";
constexpr std::uint32_t kTodayCustomItemType = 4;

// The ordinal of an item library's initialisation entry.
constexpr std::uint32_t kTodayInitOrdinal = 240;

// The shell's item description, handed to the entry and with every refresh
// query. The item sets `height` when it answers 1 to the query.
struct TodayListItem {
  std::u16string name;
  std::uint32_t type = kTodayCustomItemType;
  std::uint32_t order = 0;
  int height = 0;
  bool enabled = false;
  std::uint32_t options = 0;
  std::uint32_t selectability = 0;
  std::u16string dllPath;
  Instance module = nullptr;
  Hwnd window = 0;
};

// The entry at ordinal 240: returns the item window, a child of `parent`.
using InitializeCustomItem = Hwnd (*)(TodayListItem* item, Hwnd parent);

// Sent to an item about every two seconds; lParam points to its
// TodayListItem. 1: the height changed, lay the screen out again.
constexpr std::uint32_t WM_TODAYCUSTOM_QUERYREFRESHCACHE = WM_USER + 243;
constexpr std::uint32_t WM_TODAYCUSTOM_RECEIVEDSELECTION = WM_USER + 244;
constexpr std::uint32_t WM_TODAYCUSTOM_LOSTSELECTION = WM_USER + 245;

// Sent by an item to its parent: paint the Today background for the item's
// rectangle into the given painter. lParam points to the info.
constexpr std::uint32_t TODAYM_DRAWWATERMARK = WM_USER + 101;
struct TodayDrawWatermarkInfo {
  Painter* painter = nullptr;
  Rect rc;  // in the item's client coordinates
  Hwnd hwnd = 0;  // the item window
};

// wParam of WM_WININICHANGE that asks the Today screen to rebuild.
constexpr WParam kTodayRebuild = 0xF2;

}  // namespace plat
