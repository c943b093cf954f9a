/*
 * Implements the update page on top of the inherited downloader. The buttons start a transfer
 * after setting requestKind_; OnDownloadComplete runs on the worker, reads or checks the
 * downloaded file, moves a good reply over the notes and posts kMsgTransferDone. HandleMessage
 * then calls Finish on the user-interface thread to restore the buttons and show the outcome.
 * notesPath_ and downloadUrl_ are read by both threads and are touched only under the page's Lock.
 * notesPath_ is set in OnInitDialog, before any check can start.
 */
#include "online/CAboutCheckNew.h"

#include <mutex>

#include "history/CBrowseFolderDlg.h"
#include "online/AboutOnline.h"
#include "platform/base/Format.h"
#include "platform/fs/DeviceFs.h"
#include "platform/fs/SafeSave.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogTables.h"

namespace {

// The server answered, but with something else than an update reply (an
// error page, a page of the network's own): the stored notes stay.
constexpr char16_t kNotAReply[] = u"服务器返回的不是更新说明\r\n请稍后再试";

// The download button starts hidden; ShowNotes shows it only once a reply with a download address
// has been read.
const plat::DialogItem kItems[] = {
    {plat::ControlKind::Static, CAboutCheckNew::kIdVersion, kVersionLabel, {0, 0, 200, 20}, plat::WS_VISIBLE},
    {plat::ControlKind::Button, CAboutCheckNew::kIdDownload, kDownloadButton, {0, 0, 76, 24}, plat::WS_TABSTOP},
    {plat::ControlKind::Button, CAboutCheckNew::kIdCheck, kCheckButton, {0, 0, 76, 24},
     plat::WS_VISIBLE | plat::WS_TABSTOP},
};

// Guards the process-wide chooser, which SetFolderChooser may replace while a page copies it.
std::mutex g_chooserGate;
// The folder chooser of the reports: "选择文件位置".
bool BrowseForFolder(plat::Hwnd owner, std::u16string& folder) {
  CBrowseFolderDlg dialog;
  if (dialog.DoModal(owner) != plat::IDOK) return false;
  folder = dialog.Path();
  return true;
}

// A function-local static, so the default chooser is in place on first use whatever the order of
// static initialization.
CAboutCheckNew::FolderChooser& Chooser() {
  static CAboutCheckNew::FolderChooser chooser = BrowseForFolder;
  return chooser;
}

}  // namespace

void CAboutCheckNew::SetFolderChooser(FolderChooser chooser) {
  std::lock_guard<std::mutex> gate(g_chooserGate);
  Chooser() = std::move(chooser);
}

CAboutCheckNew::CAboutCheckNew() {
  SetTitle(u"更新");
  SetTemplate(kItems);
}

CAboutCheckNew::~CAboutCheckNew() {
  // No completion may run against a page that is going away.
  AbandonTransfer();
}

// The notes box is made by hand before the first layout so the layout places it; OnSize waits for
// its window for the same reason. If the soft keys cannot be created the page returns early,
// leaving notesPath_ empty and no notes shown.
bool CAboutCheckNew::OnInitDialog() {
  const plat::Hwnd me = GetHwnd();
  notes_.CreateControl(me, kIdNotes, {0, 0, plat::ScaleForDpi(200), plat::ScaleForDpi(150)}, plat::WS_VISIBLE);
  Relayout();
  if (!CreateSoftKeys({u"确定", 8265, nullptr}, {u"取消", 8272, nullptr})) return true;
  Lock();
  // Set under the lock because OnDownloadComplete reads notesPath_ on the worker thread.
  notesPath_ = NotesPathForModule(plat::GetModuleFileName(plat::GetModuleHandle()));
  Unlock();
  ShowNotes();
  return true;
}

void CAboutCheckNew::Relayout() { LayoutDialog(kLayoutAboutCheckNew, 0, GetHwnd()); }

void CAboutCheckNew::OnSize(int, int) {
  if (notes_.GetHwnd()) Relayout();
}

std::u16string CAboutCheckNew::GetNotesPath() {
  Lock();
  std::u16string copy = notesPath_;
  Unlock();
  return copy;
}

std::u16string CAboutCheckNew::GetDownloadAddress() {
  Lock();
  std::u16string copy = downloadUrl_;
  Unlock();
  return copy;
}

// When no reply can be read the defaults are shown and downloadUrl_ keeps its earlier value, so
// the download button keeps its earlier state.
void CAboutCheckNew::ShowNotes() {
  Lock();
  std::u16string version = kUnknownVersion, text = kNotesHint;
  UpdateNotes reply;
  if (ReadUpdateNotes(notesPath_, reply)) {
    version = reply.version;
    text = reply.content;
    downloadUrl_ = reply.downloadUrl;
  }
  const bool canDownload = !downloadUrl_.empty();
  Unlock();

  const plat::Hwnd me = GetHwnd();
  plat::ShowWindow(GetDlgItem(kIdDownload), canDownload ? plat::SW_SHOW : plat::SW_HIDE);
  // Laid out again because showing or hiding the download button changes what the layout must
  // place.
  Relayout();
  plat::SetWindowText(GetDlgItem(kIdVersion), std::u16string(kVersionLabel) + version);
  if (me) notes_.ShowText(text);
}

void CAboutCheckNew::StartCheck() {
  const plat::Hwnd button = GetDlgItem(kIdCheck);
  plat::SetWindowText(button, kDownloading);
  plat::EnableWindow(button, false);
  requestKind_ = kCheck;
  const std::u16string url = UpdateCheckUrl();
  // The reply goes to a temporary file beside the notes, so the stored notes stay intact until the
  // reply has been read as a whole.
  const std::u16string destination = GetNotesPath() + u".tmp";
  SetSizeLimit(kReplyLimit);
  SetRequireSuccess(false);  // the reply's own root tells whether it is one
  Download(url.c_str(), destination.c_str());
}

void CAboutCheckNew::StartNewVersionDownload() {
  const plat::Hwnd button = GetDlgItem(kIdDownload);
  plat::SetWindowText(button, kDownloading);
  plat::EnableWindow(button, false);
  requestKind_ = kNewVersion;

  // The chooser is copied under the gate and called outside it, so the modal folder dialog never
  // holds the mutex.
  FolderChooser chooser;
  {
    std::lock_guard<std::mutex> gate(g_chooserGate);
    chooser = Chooser();
  }
  std::u16string folder;
  const std::u16string address = GetDownloadAddress();
  const std::u16string destination =
      chooser && chooser(GetHwnd(), folder) ? NewVersionDestination(folder, address) : std::u16string();
  // A cancelled chooser, an empty folder or no known address all end here with the button as it
  // was, and no transfer starts.
  if (destination.empty() || address.empty()) {
    plat::SetWindowText(button, kDownloadButton);
    plat::EnableWindow(button, true);
    return;
  }
  // An error page saved as the new version would be worse than nothing.
  SetSizeLimit(kNewVersionLimit);
  SetRequireSuccess(true);
  Download(address.c_str(), destination.c_str());
}

// Worker thread: the files are settled here, the page is told by a post.
void CAboutCheckNew::OnDownloadComplete() {
  // requestKind_ was stored before Download, so it names the request this completion belongs to.
  const std::int32_t kind = requestKind_.load();
  const std::u16string downloaded = GetDestination();
  std::int32_t outcome = IsSucceeded() ? kSucceeded : kFailed;
  // A good reply replaces the notes; a reply that fails to read is deleted and reported as
  // kIgnored, so the old notes stay. If the move fails the temporary file is deleted and the
  // outcome stays kSucceeded, and ShowNotes then shows the old notes again.
  if (kind == kCheck && outcome == kSucceeded) {
    UpdateNotes reply;
    if (ReadUpdateNotes(downloaded, reply)) {
      Lock();
      // The notes are replaced whole or not at all.
      if (!plat::MoveFileWhole(downloaded, notesPath_)) plat::DeleteFile(downloaded);
      Unlock();
    } else {
      plat::DeleteFile(downloaded);
      outcome = kIgnored;
    }
  } else if (kind == kNewVersion && !NewVersionArrived(outcome == kSucceeded, downloaded)) {
    outcome = kFailed;
  }
  // The kind travels in wParam and the outcome in lParam; HandleMessage passes both to Finish on
  // the page's thread.
  plat::PostMessage(GetHwnd(), kMsgTransferDone, static_cast<plat::WParam>(kind), outcome);
}

// Runs on the user-interface thread and restores the button of the finished request, which its
// Start method disabled.
void CAboutCheckNew::Finish(std::int32_t kind, std::int32_t outcome) {
  if (kind == kCheck) {
    const plat::Hwnd button = GetDlgItem(kIdCheck);
    plat::SetWindowText(button, kCheckButton);
    plat::EnableWindow(button, true);
    if (outcome == kFailed)
      notes_.ShowText(kCannotConnect);
    else if (outcome == kIgnored)
      notes_.ShowText(kNotAReply);
    else if (outcome == kSucceeded)
      ShowNotes();
  } else if (kind == kNewVersion) {
    const plat::Hwnd button = GetDlgItem(kIdDownload);
    plat::SetWindowText(button, kDownloadButton);
    plat::EnableWindow(button, true);
    // On success the message names the file the transfer was written to.
    notes_.ShowText(outcome == kSucceeded ? plat::Format(kDownloadSucceeded, GetDestination())
                                          : std::u16string(kDownloadFailed));
  }
}

plat::LResult CAboutCheckNew::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  if (message == kMsgTransferDone) {
    Finish(static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam));
    return 0;
  }
  // Scroll requests go to HandleVScroll with the low and high words of wParam split apart.
  if (message == kMsgVScroll) {
    HandleVScroll(plat::LowWord(wParam), plat::HighWord(wParam), GetHwnd());
    return 0;
  }
  return plat::PropertyPage::HandleMessage(message, wParam, lParam);
}

// The soft keys created in OnInitDialog send 8265 and 8272, which act as OK and Cancel.
bool CAboutCheckNew::OnCommand(int id, int code, plat::Hwnd control) {
  switch (id) {
    case kIdCheck: StartCheck(); return true;
    case kIdDownload: StartNewVersionDownload(); return true;
    case 8265: OnOK(); return true;
    case 8272: OnCancel(); return true;
    default: return plat::PropertyPage::OnCommand(id, code, control);
  }
}
