// A page or dialog title: its text on white, a gradient line along the
// bottom pixel row.
#pragma once

#include "ui/controls/CVelSplitBar.h"

class CVelCETitleBar : public CVelSplitBar {
 protected:
  void Draw(plat::Painter& p, int width, int height) override;
};
