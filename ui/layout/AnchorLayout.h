// Anchor tables and the arithmetic that places one control: the box its
// neighbours leave, its size and position inside that box, the scroll range
// the content needs, and the scroll position each scroll code leads to.
// Pure functions: the window side lives in DialogLayout.
#pragma once

#include <cstdint>

#include "platform/win/Types.h"

// One entry of a dialog's anchor table. A table ends with an entry whose
// flags are kAnchorEnd.
struct AnchorEntry {
  std::uint32_t id;
  std::uint32_t left;    // neighbour whose right edge bounds the box; 0 = dialog edge
  std::uint32_t top;     // neighbour whose bottom edge bounds the box
  std::uint32_t right;   // neighbour whose left edge bounds the box; size entry: new width
  std::uint32_t bottom;  // neighbour whose top edge bounds the box; size entry: new height
  std::uint32_t flags;
};

constexpr std::uint32_t kAnchorEnd = 0xF0000000;
constexpr std::uint32_t kAnchorPlace = 0x10000;
constexpr std::uint32_t kAnchorSize = 0x20000;
constexpr std::uint32_t kStretchH = 0x10;
constexpr std::uint32_t kStretchV = 0x20;
constexpr std::uint32_t kCentreH = 0x08;
constexpr std::uint32_t kCentreV = 0x04;
constexpr std::uint32_t kAlignRight = 0x01;   // size entries: keep the width
constexpr std::uint32_t kAlignBottom = 0x02;  // size entries: keep the height
constexpr std::uint32_t kKeepWidth = kAlignRight;
constexpr std::uint32_t kKeepHeight = kAlignBottom;

// Space kept between controls and around the dialog's edges.
constexpr int kAnchorGap = 6;

// The box left by the neighbours (null = the dialog's edge) in a client area
// of width w and height h.
plat::Rect AnchorBox(int w, int h, const plat::Rect* left, const plat::Rect* top, const plat::Rect* right,
                     const plat::Rect* bottom);

// Where an anchor entry puts a control of the given current size.
plat::Rect PlaceInBox(const plat::Rect& box, plat::Size current, std::uint32_t flags);

// The size a size entry gives a control.
plat::Size ResizeOnly(plat::Size current, const AnchorEntry& entry);

// The state of a dialog's vertical scroll bar; all zero when it has none.
struct ScrollState {
  int min = 0;
  int max = 0;
  int page = 0;
  int pos = 0;
  bool HasRange() const { return min != 0 || max != 0; }
};

// The bar a dialog of client height h needs for content ending at
// contentBottom (the lowest control's bottom edge).
ScrollState ScrollForContent(int contentBottom, int h);

// Scroll codes of the vertical scroll message (the phone's values).
constexpr int kSbLineUp = 0;
constexpr int kSbLineDown = 1;
constexpr int kSbPageUp = 2;
constexpr int kSbPageDown = 3;
constexpr int kSbThumbPosition = 4;
constexpr int kSbThumbTrack = 5;
constexpr int kSbTop = 6;
constexpr int kSbBottom = 7;
constexpr std::uint32_t kMsgVScroll = 0x0115;

// The position a scroll code leads to; false when it changes nothing.
bool NextScrollPosition(const ScrollState& s, int code, int thumb, int& pos);

// The position that brings a control (client coordinates) of a dialog of
// client height h into view; the current one when it is already in view.
int PositionToShow(const plat::Rect& control, int h, int pos);
