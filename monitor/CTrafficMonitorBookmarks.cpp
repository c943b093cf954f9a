// The bookmark list's update request after a pass that opened sessions: a
// connection that just came up is the moment the maker's list can be fetched.
#include "monitor/CDataCenter.h"
#include "monitor/CTrafficMonitor.h"
#include "online/CVelFavourite.h"

void CTrafficMonitor::OnSessionsStarted() {
  if (CVelFavourite* list = dataCenter_->Favourites()) list->RequestUpdate(1);
}
