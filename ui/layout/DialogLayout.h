// The layout routines every dialog and page uses: arranging its controls
// from its anchor table, centring the group, scrolling, and keeping the
// focused control in view. Each has a host form (tests, other surfaces) and
// a window form that acts on a dialog's window.
#pragma once

#include <cstdint>

#include "platform/win/Types.h"
#include "ui/layout/AnchorLayout.h"
#include "ui/layout/LayoutHost.h"

// Places the controls; true when the vertical scroll bar is now shown. A
// dialog calls it again when the first call showed the bar (which narrows
// the client area), then centres its group.
bool ArrangeDialog(const AnchorEntry* table, CLayoutHost& host);
bool ArrangeDialog(const AnchorEntry* table, plat::Hwnd dialog);

// centring: kCentreH and/or kCentreV.
void CentreDialogGroup(std::uint32_t centring, const AnchorEntry* table, CLayoutHost& host);
void CentreDialogGroup(std::uint32_t centring, const AnchorEntry* table, plat::Hwnd dialog);

// Both arrangements and the centring, as a dialog does at initialisation
// and on every size change.
void LayoutDialog(const AnchorEntry* table, std::uint32_t centring, plat::Hwnd dialog);

// Called before the default processing of every message the dialog (or one
// of its controls) receives. Tab and Down move the focus forward, Up
// backward, and the newly focused control is scrolled into view. Returns
// true when it moved the focus: the default processing then must not move
// it a second time.
bool HandleNavigationKey(const AnchorEntry* table, const plat::Msg& msg, CLayoutHost& host);
bool HandleNavigationKey(const AnchorEntry* table, const plat::Msg& msg, plat::Hwnd dialog);

// The dialog's vertical scroll handler.
void HandleVScroll(int code, int thumb, CLayoutHost& host);
void HandleVScroll(int code, int thumb, plat::Hwnd dialog);
