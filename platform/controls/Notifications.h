// Messages, notification codes and styles of the common controls and of the
// dialog frameworks, in one place. The numbers are the phone's wherever the
// program compares against them.
//
// How a control tells its parent:
//   - WM_COMMAND, wParam = MakeWParam(control id, code), lParam = the
//     control's handle: buttons (BN_), edits (EN_), list boxes (LBN_) and
//     combo boxes (CBN_).
//   - WM_NOTIFY, wParam = control id, lParam = pointer to an NmHdr (or a
//     record that starts with one): list view (LVN_, NM_), tree view (TVN_),
//     date-time picker (DTN_), tab control (TCN_); the property sheet sends
//     PSN_ to its pages the same way, with the sheet as the sender.
//     The parent's answer is the message's result (TCN_SELCHANGING,
//     TVN_ITEMEXPANDING and PSN_KILLACTIVE / PSN_QUERYCANCEL: nonzero vetoes).
//   - WM_HSCROLL, wParam = MakeWParam(TB_ code, position), lParam = the
//     handle: track bar.
// Notifications are sent (synchronous), never posted.
#pragma once

#include <cstdint>

#include "platform/win/Types.h"

namespace plat {

// Window messages the controls and dialogs add to platform/win/Messages.h.
constexpr std::uint32_t WM_NEXTDLGCTL = 0x0028;  // wParam nonzero: previous control
constexpr std::uint32_t WM_NOTIFY = 0x004E;
constexpr std::uint32_t WM_INITDIALOG = 0x0110;
constexpr std::uint32_t WM_HSCROLL = 0x0114;
constexpr std::uint32_t WM_VSCROLL = 0x0115;

// Control styles (low word: the control's own; high word: WS_).
constexpr std::uint32_t WS_GROUP = 0x00020000;  // first radio button of a group

constexpr std::uint32_t SS_LEFT = 0x0000;
constexpr std::uint32_t SS_CENTER = 0x0001;
constexpr std::uint32_t SS_RIGHT = 0x0002;
constexpr std::uint32_t SS_NOTIFY = 0x0100;  // taps send STN_CLICKED

constexpr std::uint32_t ES_LEFT = 0x0000;
constexpr std::uint32_t ES_CENTER = 0x0001;
constexpr std::uint32_t ES_RIGHT = 0x0002;
constexpr std::uint32_t ES_PASSWORD = 0x0020;
constexpr std::uint32_t ES_READONLY = 0x0800;
constexpr std::uint32_t ES_NUMBER = 0x2000;  // digits only

constexpr std::uint32_t LBS_NOTIFY = 0x0001;  // accepted; list boxes always notify
constexpr std::uint32_t LBS_MULTIPLESEL = 0x0008;

constexpr std::uint32_t LVS_REPORT = 0x0001;
constexpr std::uint32_t LVS_SINGLESEL = 0x0004;
constexpr std::uint32_t LVS_SHOWSELALWAYS = 0x0008;
constexpr std::uint32_t LVS_NOCOLUMNHEADER = 0x4000;
// Extended list view styles (ListView::SetExtendedStyle).
constexpr std::uint32_t LVS_EX_GRIDLINES = 0x0001;
constexpr std::uint32_t LVS_EX_FULLROWSELECT = 0x0020;
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;

constexpr std::uint32_t TVS_HASBUTTONS = 0x0001;
constexpr std::uint32_t TVS_HASLINES = 0x0002;
constexpr std::uint32_t TVS_LINESATROOT = 0x0004;

constexpr std::uint32_t DTS_SHORTDATEFORMAT = 0x0000;
constexpr std::uint32_t DTS_TIMEFORMAT = 0x0009;

constexpr std::uint32_t TBS_HORZ = 0x0000;

// Buttons: WM_COMMAND codes and check states.
constexpr int BN_CLICKED = 0;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// Static text with SS_NOTIFY.
constexpr int STN_CLICKED = 0;

// Edits: WM_COMMAND codes.
constexpr int EN_SETFOCUS = 0x0100;
constexpr int EN_KILLFOCUS = 0x0200;
constexpr int EN_CHANGE = 0x0300;  // after every change by the user or SetWindowText
constexpr int EN_MAXTEXT = 0x0501;

// List boxes: WM_COMMAND codes; LB_ERR for "none".
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;  // a tap on the selected row, or Return
constexpr int LB_ERR = -1;

// Combo boxes (drop-down lists): WM_COMMAND codes.
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_DROPDOWN = 7;
constexpr int CBN_CLOSEUP = 8;
constexpr int CB_ERR = -1;

// WM_NOTIFY codes. Each family counts down from its own base.
constexpr std::uint32_t NM_CLICK = 0u - 2u;
constexpr std::uint32_t NM_DBLCLK = 0u - 3u;
constexpr std::uint32_t NM_RETURN = 0u - 4u;
constexpr std::uint32_t NM_SETFOCUS = 0u - 7u;
constexpr std::uint32_t NM_KILLFOCUS = 0u - 8u;

constexpr std::uint32_t LVN_ITEMCHANGING = 0u - 100u;  // nonzero answer vetoes
constexpr std::uint32_t LVN_ITEMCHANGED = 0u - 101u;
constexpr std::uint32_t LVN_DELETEITEM = 0u - 103u;
constexpr std::uint32_t LVN_DELETEALLITEMS = 0u - 104u;
constexpr std::uint32_t LVN_COLUMNCLICK = 0u - 108u;
constexpr std::uint32_t LVN_KEYDOWN = 0u - 155u;

constexpr std::uint32_t PSN_SETACTIVE = 0u - 200u;
constexpr std::uint32_t PSN_KILLACTIVE = 0u - 201u;  // nonzero answer keeps the page
constexpr std::uint32_t PSN_APPLY = 0u - 202u;       // OK: store the page's fields
constexpr std::uint32_t PSN_RESET = 0u - 203u;       // cancel
constexpr std::uint32_t PSN_QUERYCANCEL = 0u - 209u;  // nonzero answer keeps the sheet open

constexpr std::uint32_t TVN_SELCHANGING = 0u - 450u;
constexpr std::uint32_t TVN_SELCHANGED = 0u - 451u;
constexpr std::uint32_t TVN_ITEMEXPANDING = 0u - 454u;  // nonzero answer vetoes
constexpr std::uint32_t TVN_ITEMEXPANDED = 0u - 455u;
constexpr std::uint32_t TVN_DELETEITEM = 0u - 458u;

constexpr std::uint32_t TCN_SELCHANGE = 0u - 551u;
constexpr std::uint32_t TCN_SELCHANGING = 0u - 552u;  // nonzero answer vetoes

constexpr std::uint32_t DTN_DATETIMECHANGE = 0u - 759u;

// Track bar: WM_HSCROLL codes.
constexpr int TB_LINEUP = 0;
constexpr int TB_LINEDOWN = 1;
constexpr int TB_PAGEUP = 2;
constexpr int TB_PAGEDOWN = 3;
constexpr int TB_THUMBPOSITION = 4;
constexpr int TB_THUMBTRACK = 5;
constexpr int TB_TOP = 6;
constexpr int TB_BOTTOM = 7;
constexpr int TB_ENDTRACK = 8;

// List view item state bits.
constexpr std::uint32_t LVIS_FOCUSED = 0x0001;
constexpr std::uint32_t LVIS_SELECTED = 0x0002;
// List view change mask.
constexpr std::uint32_t LVIF_TEXT = 0x0001;
constexpr std::uint32_t LVIF_STATE = 0x0008;

// Tree view expand actions (TVN_ITEMEXPANDING / TVN_ITEMEXPANDED action).
constexpr std::uint32_t TVE_COLLAPSE = 0x0001;
constexpr std::uint32_t TVE_EXPAND = 0x0002;
constexpr std::uint32_t TVE_TOGGLE = 0x0003;
// How a tree selection changed.
constexpr std::uint32_t TVC_UNKNOWN = 0x0000;  // by the program
constexpr std::uint32_t TVC_BYMOUSE = 0x0001;
constexpr std::uint32_t TVC_BYKEYBOARD = 0x0002;

// Tree items are handles; 0 is none. TVI_ROOT / TVI_FIRST / TVI_LAST are the
// phone's special values for InsertItem's parent and position.
using TreeItem = std::uintptr_t;
constexpr TreeItem TVI_ROOT = static_cast<TreeItem>(-0x10000);
constexpr TreeItem TVI_FIRST = static_cast<TreeItem>(-0x0FFFF);
constexpr TreeItem TVI_LAST = static_cast<TreeItem>(-0x0FFFE);

// Date-time picker: GDT_VALID when it holds a time.
constexpr int GDT_VALID = 0;

// The header every WM_NOTIFY record starts with.
struct NmHdr {
  Hwnd hwndFrom = 0;
  std::uintptr_t idFrom = 0;
  std::uint32_t code = 0;
};

// LVN_ITEMCHANGING / LVN_ITEMCHANGED / LVN_COLUMNCLICK / NM_CLICK / NM_DBLCLK
// of a list view. iItem -1 for a tap below the rows.
struct NmListView {
  NmHdr hdr;
  int iItem = -1;
  int iSubItem = 0;
  std::uint32_t uNewState = 0;
  std::uint32_t uOldState = 0;
  std::uint32_t uChanged = 0;  // LVIF_STATE for selection changes
  Point ptAction;
  LParam lParam = 0;  // the item's data
};

// LVN_KEYDOWN.
struct NmLvKeyDown {
  NmHdr hdr;
  std::uint32_t wVKey = 0;
};

// TVN_ notifications of a tree view.
struct NmTreeView {
  NmHdr hdr;
  std::uint32_t action = 0;  // TVE_ for expansion, TVC_ for selection
  TreeItem itemOld = 0;
  TreeItem itemNew = 0;  // the item expanding, or the new selection
  LParam lParamOld = 0;
  LParam lParamNew = 0;
  Point ptDrag;
};

// DTN_DATETIMECHANGE.
struct SystemTime;
struct NmDateTimeChange {
  NmHdr hdr;
  std::uint32_t dwFlags = GDT_VALID;
  const SystemTime* st = nullptr;
};

// PSN_ notifications to a page: lParam is PSN_APPLY's "ok pressed" flag.
struct PsHdrNotify {
  NmHdr hdr;
  LParam lParam = 0;
};

}  // namespace plat
