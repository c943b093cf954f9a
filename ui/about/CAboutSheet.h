// The About sheet: "关于", "联系", "更新" and "反馈", run modal from the
// main window's command and destroyed when it ends. It changes no settings.
#pragma once

#include "online/CAboutCheckNew.h"
#include "online/CAboutFeedback.h"
#include "platform/controls/PropertySheet.h"
#include "ui/about/CAboutContect.h"
#include "ui/about/CAboutMain.h"

class CAboutSheet : public plat::PropertySheet {
 public:
  CAboutSheet();
  ~CAboutSheet() override;

  CAboutMain& MainPage() { return main_; }
  CAboutContect& ContactPage() { return contact_; }
  CAboutCheckNew& UpdatePage() { return update_; }
  CAboutFeedback& FeedbackPage() { return feedback_; }

 private:
  CAboutMain main_;
  CAboutContect contact_;
  CAboutCheckNew update_;
  CAboutFeedback feedback_;
};

// The main window's "关于..." command: creates, runs and destroys the sheet.
// Returns how it ended (IDOK, IDCANCEL, or -1 when it could not be shown).
int ShowAboutSheet(plat::Hwnd owner);
