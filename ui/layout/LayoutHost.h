// What the layout routines need of a dialog: its client size, its
// controls' rectangles, its vertical scroll bar, its children and the focus.
// Dialogs use the window host (WindowLayoutHost); tests may use others.
#pragma once

#include <cstdint>

#include "platform/win/Types.h"
#include "ui/layout/AnchorLayout.h"

class CLayoutHost {
 public:
  virtual ~CLayoutHost() = default;
  // The client area, narrowed by the scroll bar while it is shown.
  virtual plat::Size ClientSize() = 0;
  // False when the dialog has no such control. rect is in client coordinates.
  virtual bool GetControl(std::uint32_t id, plat::Rect& rect, bool& visible) = 0;
  // Moves and sizes a control without changing its Z order.
  virtual void MoveControl(std::uint32_t id, const plat::Rect& rect) = 0;
  virtual ScrollState GetScroll() = 0;
  virtual void SetScroll(const ScrollState& state) = 0;
  // Moves every child window down by dy pixels (up when negative).
  virtual void OffsetChildren(int dy) = 0;
  // Moves the focus to the next (or previous) control that can take it;
  // returns that control's id, 0 when none took it.
  virtual std::uint32_t MoveFocus(bool forward) = 0;
  // Asks the dialog to scroll its bar to a thumb position (the vertical
  // scroll message with kSbThumbPosition).
  virtual void SendThumbPosition(int pos) = 0;
};
