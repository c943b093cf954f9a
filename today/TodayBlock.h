// The Today block: everything that crosses between Bytrove (the only
// writer) and the Peekstrip item (the only reader). Both sides include this
// header and nothing else of each other; it depends on nothing.
//
// Layout of the 4096-byte block, UTF-16 little-endian units:
//   unit 0          the state: '1' when a connection was up at publish time,
//                   else '0'. The reader counts anything but 0x30 in the low
//                   byte as connected; a block nobody wrote is all zero.
//   unit 1 ...      lines, each non-empty and followed by one 0 unit
//   after the last  one more 0 unit (an empty string) ends the list
//   rest            whatever an older publish left there; never read
#pragma once

#include <cstddef>
#include <cstdint>

// Named objects of the device.
inline constexpr char16_t kTodayMappingName[] = u"TodayMapping";
inline constexpr char16_t kTodayMutexName[] = u"TodayMutex";

// The block's size and its limits in UTF-16 units.
constexpr std::uint32_t kTodayBlockBytes = 4096;
constexpr std::size_t kTodayBlockUnits = kTodayBlockBytes / 2;  // 2048
constexpr std::size_t kTodayStateUnit = 0;
constexpr std::size_t kTodayFirstLineUnit = 1;
// The reader keeps each line in a slot of 260 units, terminator included.
constexpr std::size_t kTodayLineSlotUnits = 260;
constexpr std::size_t kTodayMaxLineUnits = kTodayLineSlotUnits - 1;

constexpr char16_t kTodayStateConnected = u'1';
constexpr char16_t kTodayStateDisconnected = u'0';

// Whether a state unit says a connection is up (only its low byte counts).
constexpr bool TodayStateConnected(char16_t state) { return (state & 0xFF) != 0x30; }

// Bytrove's main window is the top-level window of this class with exactly
// this title (its message boxes and main sheet carry the title too).
inline constexpr char16_t kBytroveWindowClass[] = u"BytroveFrame";
inline constexpr char16_t kBytroveWindowTitle[] = u"Bytrove";

// Messages between the two sides; all are posted, never sent.
//
// WM_TODAY_SYNC item -> Bytrove: wParam = lParam = the item window; asks
//   for a publish, answered to the window in lParam.
// WM_TODAY_SYNC Bytrove -> item: wParam = lParam = 0; the block was
//   rewritten.
// WM_TODAY_MENU item -> Bytrove: a tap-and-hold; wParam carries the screen
//   point (y in the low 16 bits, x in the high 16 bits), lParam 0.
// WM_COMMAND (0x0111) item -> Bytrove: wParam = kTodayShowMainCommand, a tap.
constexpr std::uint32_t WM_TODAY_MENU = 0x0700;  // WM_USER + 0x300
constexpr std::uint32_t WM_TODAY_SYNC = 0x0701;  // WM_USER + 0x301
constexpr std::uint32_t kTodayShowMainCommand = 8246;

// The screen point of WM_TODAY_MENU packed as its wParam, and back.
constexpr std::uint32_t TodayMenuWParam(int screenX, int screenY) {
  return (static_cast<std::uint32_t>(screenY) & 0xFFFF) | ((static_cast<std::uint32_t>(screenX) & 0xFFFF) << 16);
}
constexpr int TodayMenuX(std::uint32_t wParam) { return static_cast<std::int16_t>(wParam >> 16); }
constexpr int TodayMenuY(std::uint32_t wParam) { return static_cast<std::int16_t>(wParam & 0xFFFF); }
