/*
 * Points the record's two list pointers at this object's own lists, then fills the record from the
 * model.
 */
#include "ui/setup/CSetupCopy.h"

#include "monitor/CDataCenter.h"

CSetupCopy::CSetupCopy(CDataCenter& model) {
  record.mainShow = &mainShow;
  record.todayItems = &today;
  model.GetSettings(record);
}
