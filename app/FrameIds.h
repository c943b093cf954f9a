// The frame's private messages, service request kinds, command ids and
// resource numbers. Pages, the tray menu and the Today item reach the frame
// only through these.
#pragma once

#include <cstdint>

#include "today/TodayBlock.h"

namespace frame {

// Private messages.
constexpr std::uint32_t kMsgTodayMenu = WM_TODAY_MENU;  // show the tray menu
constexpr std::uint32_t kMsgTodaySync = WM_TODAY_SYNC;  // the Today item asks for a publish
constexpr std::uint32_t kMsgModelChanged = 0x0702;  // the monitor changed the model
constexpr std::uint32_t kMsgRequest = 0x0800;       // service request, kinds below
constexpr std::uint32_t kMsgAlarmTapped = 0x0703;   // wParam: the bubble's id
// The host ends the program (SIGTERM, SIGINT): everything is taken down as
// at a confirmed quit, without the question.
constexpr std::uint32_t kMsgEndSession = 0x8001;    // WM_APP + 1
// Posted to itself once created: name the damaged files kept aside.
constexpr std::uint32_t kMsgTellDamaged = 0x0710;
// A history file stopped taking writes, or a session was set aside.
constexpr std::uint32_t kMsgHistoryNotice = 0x8002;  // WM_APP + 2

// Service request kinds (wParam of kMsgRequest).
enum RequestKind : int {
  kFillToggleMenu = 1,  // lParam: menu; connections to dial or hang up
  kFillPageMenu = 2,    // lParam: menu; connections' pages
  kFillPlanMenu = 3,    // lParam: menu; plans' pages
  kFillBookmarkMenu = 4,
  kDial = 5,            // lParam: connection name
  kHangUp = 6,          // lParam: connection name
  kShowConnection = 7,  // lParam: connection name
  kPlaceTitleIcon = 8,  // lParam: position in percent
};

// Commands; a range is [first, first + 256).
constexpr int kCmdDisconnectAll = 4097;
constexpr int kCmdConnectionPage = 4352;
constexpr int kCmdToggleConnection = 4608;
constexpr int kCmdBookmark = 4864;
constexpr int kCmdPlanPage = 5120;
constexpr int kCommandRange = 256;
constexpr int kCmdBookmarkPlaceholder = 8244;
constexpr int kCmdShowSheet = 8246;
constexpr int kCmdPlanEditor = 8247;
constexpr int kCmdSettings = 8248;
constexpr int kCmdAbout = 8249;
constexpr int kCmdQuit = 8256;
constexpr int kCmdHideSheet = 8257;
constexpr int kCmdReport = 8470;

// Resources of the program.
constexpr std::uint32_t kIconLarge = 8198;  // 32 x 32, also the tray icon's id
constexpr std::uint32_t kIconSmall = 8199;  // 16 x 16
constexpr std::uint32_t kTrayMenu = 152;

}  // namespace frame
