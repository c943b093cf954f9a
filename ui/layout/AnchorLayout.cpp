/*
 * Holds the geometry for anchor tables. AnchorBox turns neighbour rectangles into the free box,
 * and PlaceInBox or ResizeOnly sets the control's size and position within it. The scroll helpers
 * derive a bar range from the lowest control and step a position for each scroll code. Nothing
 * here touches a window.
 */
#include "ui/layout/AnchorLayout.h"

plat::Rect AnchorBox(int w, int h, const plat::Rect* left, const plat::Rect* top, const plat::Rect* right,
                     const plat::Rect* bottom) {
  plat::Rect box;
  // In a 240-wide client with a left neighbour ending at 100 and no right one, the box spans 106
  // to 234.
  box.left = left ? left->right + kAnchorGap : kAnchorGap;
  box.top = top ? top->bottom + kAnchorGap : kAnchorGap;
  box.right = right ? right->left - kAnchorGap : w - kAnchorGap;
  box.bottom = bottom ? bottom->top - kAnchorGap : h - kAnchorGap;
  return box;
}

plat::Rect PlaceInBox(const plat::Rect& box, plat::Size current, std::uint32_t flags) {
  int boxW = box.right - box.left;
  int boxH = box.bottom - box.top;
  // A box squeezed to nothing leaves the control at its own size.
  int w = (flags & kStretchH) && boxW > 0 ? boxW : current.cx;
  int h = (flags & kStretchV) && boxH > 0 ? boxH : current.cy;
  int x = box.left;
  // Centring wins over right alignment when both bits are set. With a 128-wide box starting at 106
  // and a 60-wide control, centring gives x = 140.
  if (flags & kCentreH)
    x = box.left + (boxW - w) / 2;
  else if (flags & kAlignRight)
    x = box.right - w;
  int y = box.top;
  if (flags & kCentreV)
    y = box.top + (boxH - h) / 2;
  else if (flags & kAlignBottom)
    y = box.bottom - h;
  return {x, y, x + w, y + h};
}

plat::Size ResizeOnly(plat::Size current, const AnchorEntry& entry) {
  plat::Size s = current;
  // In a size entry the right and bottom fields hold the new width and height, not neighbour ids.
  if (!(entry.flags & kKeepWidth)) s.cx = static_cast<int>(entry.right);
  if (!(entry.flags & kKeepHeight)) s.cy = static_cast<int>(entry.bottom);
  return s;
}

ScrollState ScrollForContent(int contentBottom, int h) {
  int content = contentBottom + kAnchorGap;
  // A few pixels short are tolerated rather than showing a bar for them.
  if (content - h > 5) return {1, content, h, 1};
  return {};
}

bool NextScrollPosition(const ScrollState& s, int code, int thumb, int& pos) {
  switch (code) {
    case kSbLineUp:
      if (s.pos == s.min) return false;
      pos = s.pos - 1;
      return true;
    case kSbLineDown:
      if (s.pos + s.page >= s.max) return false;
      pos = s.pos + 1;
      return true;
    case kSbPageUp:
      if (s.pos == s.min) return false;
      pos = s.pos - s.page < s.min ? s.min : s.pos - s.page;
      return true;
    case kSbPageDown:
      if (s.pos == s.max) return false;
      pos = s.pos + s.page > s.max - s.page ? s.max - s.page : s.pos + s.page;
      return true;
    case kSbTop:
      pos = s.min;
      return true;
    case kSbBottom:
      pos = s.max - s.page;
      return true;
    case kSbThumbPosition:
    case kSbThumbTrack:
      pos = thumb < s.min ? s.min : thumb;
      // Past the last page only empty space would show.
      if (s.HasRange() && pos > s.max - s.page && s.max - s.page >= s.min) pos = s.max - s.page;
      return true;
    default:
      return false;
  }
}

int PositionToShow(const plat::Rect& control, int h, int pos) {
  if (control.top < 0) return pos + control.top;
  if (control.bottom > h) return pos + (control.bottom - h);
  return pos;
}
