// The bookmark list's update request after a pass that opened sessions: a
// connection that just came up is the moment the maker's list can be fetched.
// The user's data plan decides: the list is fetched only while bookmarks are
// shown ("显示书签") and their automatic update ("自动更新书签") is on.
#include "config/SettingsRecord.h"
#include "monitor/CDataCenter.h"
#include "monitor/CTrafficMonitor.h"
#include "online/CVelFavourite.h"

void CTrafficMonitor::OnSessionsStarted() {
  SettingsRecord settings;
  dataCenter_->GetSettings(settings);
  if (!settings.favouriteVisible || !settings.favouriteAutoDownload) return;
  if (CVelFavourite* list = dataCenter_->Favourites()) list->RequestUpdate(1);
}
