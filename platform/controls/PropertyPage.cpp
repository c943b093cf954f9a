/*
 * Turns the sheet's PSN_ notifications into the page's virtuals, and hands the page's OK and
 * cancel commands to its sheet while the sheet has a window. Without a sheet the page acts as a
 * plain Dialog. Only WM_NOTIFY records sent by the sheet's own window are read as PSN_ codes;
 * everything else goes to Dialog.
 */
#include "platform/controls/PropertyPage.h"

#include "platform/controls/PropertySheet.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"

namespace plat {

PropertyPage::~PropertyPage() {
  if (sheet_) sheet_->ForgetPage(this);
}

LResult PropertyPage::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_NOTIFY && lParam && sheet_) {
    const NmHdr& hdr = *reinterpret_cast<const NmHdr*>(lParam);
    if (hdr.hwndFrom == sheet_->GetHwnd()) {
      switch (hdr.code) {
        // The virtual's answer becomes the message's result: -1 for a refused activation, 1 to
        // keep the page or keep the sheet open, and 0 otherwise.
        case PSN_SETACTIVE: return OnSetActive() ? 0 : -1;
        case PSN_KILLACTIVE: return OnKillActive() ? 0 : 1;
        case PSN_APPLY: OnApply(); return 0;
        case PSN_RESET: OnReset(); return 0;
        case PSN_QUERYCANCEL: return OnQueryCancel() ? 0 : 1;
        default: break;
      }
    }
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}

void PropertyPage::OnOK() {
  if (sheet_ && sheet_->GetHwnd()) SendMessage(sheet_->GetHwnd(), WM_COMMAND, MakeWParam(IDOK, 0), 0);
  else Dialog::OnOK();
}

void PropertyPage::OnCancel() {
  if (sheet_ && sheet_->GetHwnd()) SendMessage(sheet_->GetHwnd(), WM_COMMAND, MakeWParam(IDCANCEL, 0), 0);
  else Dialog::OnCancel();
}

}  // namespace plat
