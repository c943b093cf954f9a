// A list of names, each with a check box: a multiple-selection list box
// whose selection is drawn as the check mark rather than as a highlight.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/ListBox.h"

class CResolutionCheckList : public plat::ListBox {
 public:
  // The texts of the checked rows, in list order.
  std::vector<std::u16string> CheckedTexts() const;

 protected:
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;
};
