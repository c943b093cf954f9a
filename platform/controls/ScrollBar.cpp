/*
 * Maps a ScrollModel onto pixels along a track and back again. ScrollThumb gives the thumb's start
 * and length, and hit testing, dragging and painting all derive from it, so they agree.
 */
#include "platform/controls/ScrollBar.h"

#include <algorithm>

#include "platform/controls/Control.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"

namespace plat {

int ScrollBarThickness() { return ScaleForDpi(13); }

void ScrollThumb(const ScrollModel& m, int length, int& start, int& thumb) {
  // A span of at least 1 keeps an empty model from dividing by zero.
  int span = std::max(1, m.max - m.min);
  // With length 200, page 50 and span 200, the thumb is 50. It is never shorter than the bar's
  // thickness, unless the track itself is shorter, and never longer than the track.
  thumb = std::clamp(static_cast<int>(static_cast<long long>(length) * m.page / span),
                     std::min(length, ScrollBarThickness()), length);
  int travel = m.Last() - m.min;
  // With min 0, max 200 and page 50, travel is 150; pos 75 gives start (200-50)*75/150 = 75. The
  // 64-bit product keeps large extents from overflowing.
  start = travel > 0 ? static_cast<int>(static_cast<long long>(length - thumb) * (m.Clamp(m.pos) - m.min) / travel) : 0;
}

ScrollPart ScrollPartAt(const ScrollModel& m, int length, int offset) {
  if (offset < 0 || offset >= length) return ScrollPart::kNone;
  int start, thumb;
  ScrollThumb(m, length, start, thumb);
  if (offset < start) return ScrollPart::kBefore;
  if (offset >= start + thumb) return ScrollPart::kAfter;
  return ScrollPart::kThumb;
}

int ScrollPosForThumb(const ScrollModel& m, int length, int start) {
  int s, thumb;
  ScrollThumb(m, length, s, thumb);
  int room = length - thumb;
  // A thumb that fills the track leaves nothing to scroll, so the position is min.
  if (room <= 0) return m.min;
  start = std::clamp(start, 0, room);
  // Rounded to the nearest position, so the thumb lands where it is put.
  long long travel = m.Last() - m.min;
  // With room 100 and travel 150, a start of 33 gives (4950+50)/100 = 50.
  return m.Clamp(m.min + static_cast<int>((start * travel + room / 2) / room));
}

void PaintScrollBar(Painter& p, const Rect& track, bool vertical, const ScrollModel& m) {
  p.FillRect(track, Rgb(0xE8, 0xE8, 0xE8));
  int length = vertical ? track.Height() : track.Width();
  int start, thumb;
  ScrollThumb(m, length, start, thumb);
  Rect t = vertical ? Rect{track.left + 2, track.top + start, track.right - 2, track.top + start + thumb}
                    : Rect{track.left + start, track.top + 2, track.left + start + thumb, track.bottom - 2};
  p.FillRect(t, theme::kFrame);
}

bool ScrollDrag::Press(const ScrollModel& m, int length, int offset) {
  int start, thumb;
  ScrollThumb(m, length, start, thumb);
  active_ = ScrollPartAt(m, length, offset) == ScrollPart::kThumb;
  // grab_ is stored even when the press misses the thumb; Move is only meant for an active drag.
  grab_ = offset - start;
  return active_;
}

int ScrollDrag::Move(const ScrollModel& m, int length, int offset) const {
  return ScrollPosForThumb(m, length, offset - grab_);
}

}  // namespace plat
