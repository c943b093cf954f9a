#include "ui/about/CAboutSheet.h"

#include "ui/about/CAboutTexts.h"

// The pages leave the sheet as they are destroyed (members go first).
CAboutSheet::CAboutSheet() {
  SetTitle(kAboutSheetTitle);
  AddPage(&main_);
  AddPage(&contact_);
  AddPage(&update_);
  AddPage(&feedback_);
}

CAboutSheet::~CAboutSheet() = default;

int ShowAboutSheet(plat::Hwnd owner) {
  CAboutSheet sheet;
  return sheet.DoModal(owner);
}
