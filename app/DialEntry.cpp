/*
 * Releases the dial's handle, if any, through a temporary CConnManager.
 */
#include "app/DialEntry.h"

#include "monitor/CConnManager.h"

DialEntry::~DialEntry() {
  if (handle) CConnManager().Release(handle);
}
