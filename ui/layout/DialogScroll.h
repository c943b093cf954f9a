// The vertical scroll bar of the program's dialogs: its state per dialog
// window and the width it takes from the client area while shown.
#pragma once

#include "platform/win/Types.h"
#include "ui/layout/AnchorLayout.h"

// The bar's state; all zero for a dialog without one.
ScrollState GetDialogScroll(plat::Hwnd dialog);
// All zero forgets the dialog (the bar is removed).
void SetDialogScroll(plat::Hwnd dialog, const ScrollState& state);
// Whether a window is the bar of a dialog (a child window the stylus can
// use; it never moves with the controls).
bool IsDialogScrollBar(plat::Hwnd window);
// The bar's width at the screen's dpi.
int DialogScrollBarWidth();
// The client area less the bar while it is shown.
plat::Size DialogClientSize(plat::Hwnd dialog);
// Paints the bar along the client area's right edge (a dialog's paint
// handler calls it); nothing when there is no bar.
namespace plat {
class Painter;
}
void PaintDialogScrollBar(plat::Hwnd dialog, plat::Painter& painter);
