// A scroll bar's arithmetic and look, shared by the controls that draw one
// inside themselves (list view, multi-line edits) and the dialogs' bar:
// positions run from min to max - page; the thumb is as long as the page's
// share of the track (at least as long as the bar is thick).
#pragma once

#include "platform/win/Types.h"

namespace plat {

class Painter;

struct ScrollModel {
  int min = 0;
  int max = 0;   // the content's extent
  int page = 0;  // the part shown at once
  int pos = 0;
  int Last() const { return max - page > min ? max - page : min; }
  bool Needed() const { return max - min > page; }
  int Clamp(int p) const { return p < min ? min : p > Last() ? Last() : p; }
};

enum class ScrollPart { kNone, kBefore, kThumb, kAfter };

// The bar's thickness at the screen's dpi.
int ScrollBarThickness();

// The thumb's start and length along a track of `length` pixels.
void ScrollThumb(const ScrollModel& m, int length, int& start, int& thumb);
// What lies at `offset` pixels along the track.
ScrollPart ScrollPartAt(const ScrollModel& m, int length, int offset);
// The position that puts the thumb's start at `start` pixels.
int ScrollPosForThumb(const ScrollModel& m, int length, int start);

// Draws the bar in `track`, vertical or horizontal.
void PaintScrollBar(Painter& p, const Rect& track, bool vertical, const ScrollModel& m);

// A thumb being dragged: where along the track it was taken.
class ScrollDrag {
 public:
  // A press at `offset`; true when it took the thumb.
  bool Press(const ScrollModel& m, int length, int offset);
  bool Active() const { return active_; }
  // The position for the pointer now at `offset`.
  int Move(const ScrollModel& m, int length, int offset) const;
  void Release() { active_ = false; }

 private:
  bool active_ = false;
  int grab_ = 0;  // pixels from the thumb's start to the press
};

}  // namespace plat
