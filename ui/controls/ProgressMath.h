// The arithmetic of a progress bar: the clamped position, the bar's
// rectangle and the colours its text is drawn in.
#pragma once

#include "platform/win/Types.h"

double ClampProgress(double pos);

// The bar inside the inner rectangle (the client less the border):
// horizontal bars grow from the left, vertical ones from the bottom.
plat::Rect ProgressBarRect(const plat::Rect& inner, double pos, bool vertical);

// How the text is coloured: one colour, or split at the bar's edge.
struct ProgressTextColors {
  bool split = false;
  plat::Color whole = 0;   // when not split
  plat::Color onBar = 0;   // when split: the part over the bar
  plat::Color onBack = 0;  // when split: the part over the background
};

ProgressTextColors ChooseProgressTextColors(const plat::Rect& text, const plat::Rect& bar, bool vertical,
                                            plat::Color textColor, plat::Color barColor, plat::Color backColor);
