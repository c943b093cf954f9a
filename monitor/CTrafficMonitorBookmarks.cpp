// The bookmark list's update request after a pass that opened sessions.
#include "monitor/CTrafficMonitor.h"

void CTrafficMonitor::OnSessionsStarted() {
  // The maker's bookmark list asks its server for a newer copy here once
  // the list has an update request.
}
