/*
 * Holds the progress control's arithmetic: clamping a position to 0–100, sizing the bar inside the
 * inner rectangle, and picking caption colours. The text colour is swapped for another wherever it
 * matches the colour beneath it.
 */
#include "ui/controls/ProgressMath.h"

#include <cmath>

double ClampProgress(double pos) {
  if (!(pos >= 0)) return 0;  // NaN too
  return pos > 100 ? 100 : pos;
}

plat::Rect ProgressBarRect(const plat::Rect& inner, double pos, bool vertical) {
  double share = ClampProgress(pos) * 0.01;
  if (vertical) {
    int h = static_cast<int>(std::trunc(inner.Height() * share));
    return {inner.left, inner.bottom - h, inner.right, inner.bottom};
  }
  // Truncated: 33.3% of a 98-pixel inner width gives 32 pixels.
  int w = static_cast<int>(std::trunc(inner.Width() * share));
  return {inner.left, inner.top, inner.left + w, inner.bottom};
}

ProgressTextColors ChooseProgressTextColors(const plat::Rect& text, const plat::Rect& bar, bool vertical,
                                            plat::Color textColor, plat::Color barColor, plat::Color backColor) {
  bool empty = bar.IsEmpty();
  bool onBackOnly, onBarOnly;
  if (vertical) {
    onBackOnly = empty || text.bottom <= bar.top;
    onBarOnly = !empty && text.top >= bar.top;
  } else {
    onBackOnly = empty || text.left >= bar.right;
    onBarOnly = !empty && text.right <= bar.right;
  }
  ProgressTextColors c;
  if (onBackOnly) {
    c.whole = textColor == backColor ? barColor : textColor;
  } else if (onBarOnly) {
    c.whole = textColor == barColor ? backColor : textColor;
  } else if (textColor != barColor && textColor != backColor) {
    c.whole = textColor;
  } else {
    // Split only when the text straddles the bar's edge and its colour matches one side; each part
    // then takes the other side's colour.
    c.split = true;
    c.onBar = backColor;
    c.onBack = barColor;
  }
  return c;
}
