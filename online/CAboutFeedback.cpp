/*
 * Implements the feedback page over the inherited uploader. Submit reads the name, address and
 * suggestion fields, builds the form with BuildFeedbackForm, disables the submit button and starts
 * the upload. OnUploadComplete runs on the worker and only posts kMsgUploadDone. HandleMessage
 * passes that to Finish on the user-interface thread, which restores the button and shows the
 * result. The page keeps no transfer state of its own apart from the button's text and enabled
 * flag.
 */
#include "online/CAboutFeedback.h"

#include <string>

#include "online/AboutOnline.h"
#include "platform/controls/StaticText.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogTables.h"

namespace {

using plat::ControlKind;
// Flag sets for the template items: kShown for labels, kField for controls that also take the tab
// key.
constexpr std::uint32_t kShown = plat::WS_VISIBLE;
constexpr std::uint32_t kField = plat::WS_VISIBLE | plat::WS_TABSTOP;

// The suggestion box comes between the heading and the name (created by
// hand: it is the program's own text box).
const plat::DialogItem kItems[] = {
    {ControlKind::Static, CAboutFeedback::kIdHeading, kFeedbackHeading, {0, 0, 200, 20}, kShown},
    {ControlKind::Static, CAboutFeedback::kIdNameLabel, u"名称：", {0, 0, 44, 22}, kShown},
    {ControlKind::Edit, CAboutFeedback::kIdName, u"", {0, 0, 120, 22}, kField},
    {ControlKind::Static, CAboutFeedback::kIdMailLabel, u"邮箱：", {0, 0, 44, 22}, 0},
    {ControlKind::Edit, CAboutFeedback::kIdMail, u"", {0, 0, 120, 22}, plat::WS_TABSTOP},
    {ControlKind::Button, CAboutFeedback::kIdSubmit, kSubmitButton, {0, 0, 60, 24}, kField},
    {ControlKind::Static, CAboutFeedback::kIdStatus, u"", {0, 0, 120, 24}, kShown},
};

}  // namespace

CAboutFeedback::CAboutFeedback() {
  SetTitle(u"反馈");
  SetTemplate(kItems);
}

// Abandons any transfer first, so no completion can post to a page that is going away.
CAboutFeedback::~CAboutFeedback() { AbandonTransfer(); }

// The suggestion box exists before the first layout, so the layout places it. The status line is
// red because it only ever shows the failure message. The name gets its default only when the soft
// keys could be created.
bool CAboutFeedback::OnInitDialog() {
  suggestion_.CreateControl(GetHwnd(), kIdSuggestion, {0, 0, plat::ScaleForDpi(200), plat::ScaleForDpi(110)},
                          plat::WS_VISIBLE);
  if (auto* status = GetItem<plat::StaticText>(kIdStatus)) status->SetTextColor(plat::Rgb(255, 0, 0));
  Relayout();
  if (!CreateSoftKeys({u"确定", 8265, nullptr}, {u"取消", 8272, nullptr})) return true;
  plat::SetWindowText(GetDlgItem(kIdName), kDefaultUserName);
  return true;
}

void CAboutFeedback::Relayout() { LayoutDialog(kLayoutAboutFeedback, 0, GetHwnd()); }

void CAboutFeedback::OnSize(int, int) {
  if (suggestion_.GetHwnd()) Relayout();
}

// When the suggestion is empty after encoding and trimming, nothing is sent and the button stays
// enabled.
bool CAboutFeedback::Submit() {
  std::u16string form;
  if (!BuildFeedbackForm(plat::GetWindowText(GetDlgItem(kIdName)), plat::GetWindowText(GetDlgItem(kIdMail)),
                         plat::GetWindowText(suggestion_.GetHwnd()), form))
    return false;
  const plat::Hwnd button = GetDlgItem(kIdSubmit);
  plat::SetWindowText(button, kSubmitting);
  // The button stays disabled until Finish runs, so a second form cannot be sent while one is in
  // flight.
  plat::EnableWindow(button, false);
  const std::u16string url = FeedbackUrl();
  // Room for every character in two bytes and the terminating zero.
  Upload(url.c_str(), form.c_str(), static_cast<std::uint32_t>((form.size() + 1) * 2), kFormText);
  return true;
}

// Worker thread: only posts the result, so the controls are changed on the page's thread.
void CAboutFeedback::OnUploadComplete() {
  plat::PostMessage(GetHwnd(), kMsgUploadDone, IsSucceeded() ? 1 : 0, 0);
}

// On failure the suggestion text stays in its box, so the user can press submit again without
// retyping.
void CAboutFeedback::Finish(bool sent) {
  const plat::Hwnd button = GetDlgItem(kIdSubmit);
  plat::SetWindowText(button, kSubmitButton);
  plat::EnableWindow(button, true);
  if (sent) {
    // On success the suggestion is replaced by the thanks text and any earlier failure message is
    // cleared.
    plat::SetWindowText(suggestion_.GetHwnd(), kFeedbackThanks);
    plat::SetWindowText(GetDlgItem(kIdStatus), u"");
  } else {
    plat::SetWindowText(GetDlgItem(kIdStatus), kFeedbackFailed);
  }
}

// Scroll requests go to HandleVScroll with the low and high words of wParam split apart.
plat::LResult CAboutFeedback::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  if (message == kMsgUploadDone) {
    Finish(wParam != 0);
    return 0;
  }
  if (message == kMsgVScroll) {
    HandleVScroll(plat::LowWord(wParam), plat::HighWord(wParam), GetHwnd());
    return 0;
  }
  return plat::PropertyPage::HandleMessage(message, wParam, lParam);
}

bool CAboutFeedback::OnCommand(int id, int code, plat::Hwnd control) {
  switch (id) {
    case kIdSubmit: Submit(); return true;
    // 8265 and 8272 are the ids of the soft keys created in OnInitDialog.
    case 8265: OnOK(); return true;
    case 8272: OnCancel(); return true;
    default: return plat::PropertyPage::OnCommand(id, code, control);
  }
}
