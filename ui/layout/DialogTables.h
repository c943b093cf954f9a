// The anchor table of every dialog and page of the program, named after
// the screen that owns it.
#pragma once

#include "ui/layout/AnchorLayout.h"

extern const AnchorEntry kLayoutAboutCheckNew[];
extern const AnchorEntry kLayoutAboutContect[];
extern const AnchorEntry kLayoutAboutFeedback[];
extern const AnchorEntry kLayoutAboutMain[];
extern const AnchorEntry kLayoutSelShowDlg[];
extern const AnchorEntry kLayoutSetupMainShow[];
extern const AnchorEntry kLayoutSetupNotification[];
extern const AnchorEntry kLayoutSetupAlarm[];
extern const AnchorEntry kLayoutResolutionCompare[];
extern const AnchorEntry kLayoutSetupSystemEx[];
extern const AnchorEntry kLayoutSetupToday[];
extern const AnchorEntry kLayoutTodayConfigDlg[];
extern const AnchorEntry kLayoutDetailDlg[];
extern const AnchorEntry kLayoutTimeRangeDlg[];
extern const AnchorEntry kLayoutBrowseFolderDlg[];
extern const AnchorEntry kLayoutMainWindowEntry[];
extern const AnchorEntry kLayoutMainWindowResolution[];
extern const AnchorEntry kLayoutMainWindowWelcome[];
extern const AnchorEntry kLayoutResolutionLister[];
extern const AnchorEntry kLayoutResolutionName[];
extern const AnchorEntry kLayoutResolutionProperty[];
extern const AnchorEntry kLayoutResolutionSelConn[];

// The About page centres its group both ways from its second arrangement on.
constexpr std::uint32_t kAboutMainCentring = kCentreH | kCentreV;
