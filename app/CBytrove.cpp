#include "app/CBytrove.h"

#include "app/DamagedFilesNotice.h"
#include "app/FrameIds.h"
#include "app/FrameLinks.h"
#include "config/SettingsRecord.h"
#include "history/CBrowseFolderDlg.h"
#include "history/CReportDlg.h"
#include "monitor/CDataCenter.h"
#include "monitor/CTrafficMonitor.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "tariff/CAlarmWatch.h"
#include "platform/win/Message.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Window.h"
#include "tariff/CResolutionSheet.h"
#include "tariff/PlanStore.h"
#include "today/TodayBlock.h"
#include "ui/about/CAboutSheet.h"
#include "ui/setup/CSetupCopy.h"
#include "ui/setup/CSetupSheet.h"

namespace {

constexpr char16_t kFrameTitle[] = u"Bytrove";
constexpr char16_t kPlanEditorCaption[] = u"资费设置 Bytrove";
constexpr char16_t kQuitQuestion[] = u"退出Bytrove\n将无法统计到您的上网流量\n确认退出吗？";

// The monitor thread's way to the frame.
bool PostToFrame(std::uint32_t window, std::uint32_t message) {
  return plat::PostMessage(window, message, 0, 0);
}

}  // namespace

CBytrove::CBytrove(Options options) : options_(std::move(options)) {
  // Kinds 1-7 of the service request carry a menu or a name by address:
  // only windows of this process may send it.
  plat::DeclareAddressMessage(frame::kMsgRequest);
}

CBytrove::~CBytrove() {
  // A frame destroyed without the quit question (end of a session, a test)
  // still stops the monitor before the model goes.
  ShutDown();
  Destroy();
}

bool CBytrove::CreateFrame() {
  // A class of its own: the sheet and the message boxes share the title
  // "Bytrove", and a second instance or the Today item must find the frame.
  plat::WndClass wc;
  if (!plat::GetClassInfo(kBytroveWindowClass, wc))
    plat::RegisterClass(plat::WndClass{kBytroveWindowClass, plat::DefWindowProc, nullptr});
  plat::Rect rect{plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, plat::CW_USEDEFAULT};
  return Create(0, kBytroveWindowClass, kFrameTitle, plat::WS_POPUP, rect, 0, 0);
}

bool CBytrove::OnCreate(const plat::CreateStruct&) {
  model_ = std::make_unique<CDataCenter>(options_.programDir.c_str(), GetHwnd(),
                                         options_.exePath.empty() ? nullptr : options_.exePath.c_str());
  const plat::Hwnd frameWindow = GetHwnd();
  model_->SetHistoryNotices([this, frameWindow](HistoryNotice notice, const std::u16string& path) {
    if (notice == HistoryNotice::kWriteRecovered) return;  // the user was told of the failure only
    {
      std::lock_guard<std::mutex> hold(noticesLock_);
      notices_.emplace_back(static_cast<int>(notice), path);
    }
    plat::PostMessage(frameWindow, frame::kMsgHistoryNotice, 0, 0);
  });
  // No sheet shows figures yet; its showing asks for every pass.
  model_->SetFiguresShown(false);
  monitor_ = std::make_unique<CTrafficMonitor>(model_.get(), &PostToFrame);
  todayLink_ = std::make_unique<CFrameTodayLink>(options_.programDir, model_.get());
  alarms_ = std::make_unique<CAlarmWatch>(*model_);
  StartAlarmTimer();

  SettingsRecord settings;
  model_->GetSettings(settings);
  if (!plat::EqualsNoCase(plat::Trim(options_.commandLine), u"-minize")) ShowMainSheet();
  if (settings.notifyIconVisible) AddTrayIcon();
  if (settings.notificationVisible) PlaceTitleIcon(settings.notificationPosition);
  if (settings.todayVisible) todayLink_->Show();
  // After creation, so that the box does not hold up the start.
  plat::PostMessage(GetHwnd(), frame::kMsgTellDamaged, 0, 0);
  return true;
}

void CBytrove::ShutDown() {
  titleIcon_.Close();
  RemoveTrayIcon();
  if (todayLink_) todayLink_->Shutdown();
  todayLink_.reset();
  alarms_.reset();
  monitor_.reset();  // stops the thread and waits for its pass
  model_.reset();
}

bool CBytrove::OnClose() {
  int answer = plat::MessageBox(GetHwnd(), kQuitQuestion, kFrameTitle, plat::MB_YESNO | plat::MB_ICONQUESTION);
  if (answer != plat::IDYES) return true;  // stays running, tray icon and all
  ShutDown();
  return false;  // default processing destroys the frame
}

void CBytrove::ShowHistoryNotices() {
  std::vector<std::pair<int, std::u16string>> pending;
  {
    std::lock_guard<std::mutex> hold(noticesLock_);
    pending.swap(notices_);
  }
  for (const auto& [notice, path] : pending) {
    std::u16string text;
    if (notice == static_cast<int>(HistoryNotice::kWriteFailed))
      text = u"无法写入流量记录文件：\n" + path + u"\n流量暂存在内存中，每秒重试，写入恢复后自动补存。";
    else
      text = u"一次连接的开始时间不可能（时钟有误），未计入统计，已另存于：\n" + path + u".aside";
    plat::MessageBox(GetHwnd(), text, kFrameTitle, plat::MB_OK | plat::MB_ICONEXCLAMATION);
  }
}

void CBytrove::OnDestroy() {
  dialList_.clear();  // gives back the handles still held
  if (options_.quitWithFrame) plat::PostQuitMessage(0);
}

void CBytrove::OnSetFocus(plat::Hwnd) {
  // The frame is never what the user sees.
  plat::ShowWindow(GetHwnd(), plat::SW_HIDE);
}

plat::LResult CBytrove::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  switch (message) {
    case frame::kMsgTodayMenu:
      ShowTrayMenu(wParam, lParam);
      return 0;
    case frame::kMsgTodaySync:
      if (todayLink_) todayLink_->Publish(static_cast<plat::Hwnd>(lParam));
      return 0;
    case frame::kMsgModelChanged:
      // A change the monitor sent before it saw a release would put the
      // released connection back on its page; the settling's end refreshes.
      if (!AnySettling()) RefreshMainSheet();
      CheckAlarms(plat::Now());
      return 0;
    case frame::kMsgAlarmTapped:
      OnAlarmTapped(static_cast<std::uint32_t>(wParam));
      return 0;
    case frame::kMsgRequest:
      return Request(static_cast<int>(wParam), lParam);
    case frame::kMsgTellDamaged:
      TellDamagedFiles(GetHwnd());
      return 0;
    case frame::kMsgHistoryNotice:
      ShowHistoryNotices();
      return 0;
    case frame::kMsgEndSession:
      ShutDown();
      Destroy();
      return 0;
    default:
      return WindowObject::HandleMessage(message, wParam, lParam);
  }
}

bool CBytrove::OnCommand(int id, int, plat::Hwnd) {
  using namespace frame;
  if (id >= kCmdConnectionPage && id < kCmdConnectionPage + kCommandRange) {
    std::u16string name = ConnectionName(id - kCmdConnectionPage);
    if (!name.empty()) ShowConnectionPage(name.c_str());
    return true;
  }
  if (id >= kCmdToggleConnection && id < kCmdToggleConnection + kCommandRange) {
    std::u16string name;
    bool active = IsSessionActive(id - kCmdToggleConnection, &name);
    // Released a moment ago, it is going whatever the model still says.
    if (active && IsReleasing(name.c_str())) active = false;
    if (!name.empty()) active ? HangUp(name.c_str()) : Dial(name.c_str());
    return true;
  }
  if (id >= kCmdBookmark && id < kCmdBookmark + kCommandRange) {
    OpenBookmark(id - kCmdBookmark);
    return true;
  }
  if (id >= kCmdPlanPage && id < kCmdPlanPage + kCommandRange) {
    if (id - kCmdPlanPage < PlanCount()) ShowPlanPage(id - kCmdPlanPage);
    return true;
  }
  switch (id) {
    case kCmdDisconnectAll: DisconnectAll(); return true;
    case kCmdShowSheet: ShowMainSheet(); return true;
    case kCmdPlanEditor: OpenPlanEditor(); return true;
    case kCmdSettings: OpenSettingsSheet(); return true;
    case kCmdAbout: OpenAboutSheet(); return true;
    case kCmdReport: OpenReport(); return true;
    case kCmdQuit: plat::PostMessage(GetHwnd(), plat::WM_CLOSE, 0, 0); return true;
    case kCmdHideSheet: HideMainSheet(); return true;
    default: return false;
  }
}

void CBytrove::ApplySettings(const SettingsRecord& settings) {
  if (!model_) return;
  model_->SetSettings(settings);
  RebuildMainSheetPages();
  if (settings.notificationVisible)
    PlaceTitleIcon(settings.notificationPosition);
  else
    titleIcon_.Close();
  if (settings.notifyIconVisible)
    AddTrayIcon();
  else
    RemoveTrayIcon();
  if (settings.todayVisible)
    todayLink_->Show();
  else
    todayLink_->Hide();
}

void CBytrove::PlaceTitleIcon(int position) {
  if (titleIcon_.GetHwnd())
    titleIcon_.SetPosition(position);
  else
    titleIcon_.Create(plat::GetModuleHandle(), GetHwnd(), position);
}

void CBytrove::ShowMainSheet() {
  if (!model_) return;
  if (!sheet_.GetHwnd()) {
    sheet_.Attach(model_.get());
    if (!sheet_.Create(GetHwnd())) return;
  }
  plat::ShowWindow(sheet_.GetHwnd(), plat::SW_SHOW);
  plat::SetForegroundWindow(sheet_.GetHwnd());
  // While hidden the sheet took no refreshes: what it shows may be stale.
  sheet_.Refresh();
}

void CBytrove::HideMainSheet() {
  if (sheet_.GetHwnd()) plat::ShowWindow(sheet_.GetHwnd(), plat::SW_HIDE);
}

void CBytrove::RefreshMainSheet() { sheet_.Refresh(); }

void CBytrove::RebuildMainSheetPages() {
  if (sheet_.GetHwnd()) sheet_.RebuildPages();
}

bool CBytrove::ShowConnectionPage(const char16_t* name) {
  if (!name || !*name) return false;
  ShowMainSheet();
  return sheet_.GetHwnd() && sheet_.ShowItem({kItemConnection, name, name});
}

bool CBytrove::ShowPlanPage(int index) {
  if (!model_) return false;
  model_->Lock();
  std::u16string name = model_->Plans() ? std::u16string(PlanText(model_->Plans()->GetByIndex(index).name)) : u"";
  model_->Unlock();
  if (name.empty()) return false;
  ShowMainSheet();
  return sheet_.GetHwnd() && sheet_.ShowItem({kItemPlan, name, name});
}

// Not yet part of the program: the screens the sheet opens.
// Plans are saved or deleted the moment the user does it, whichever key
// closes the editor, so the pages are rebuilt afterwards.
void CBytrove::OpenPlanEditor() {
  if (model_) {
    CResolutionSheet editor(*model_);
    editor.SetTitle(kPlanEditorCaption);
    editor.DoModal(GetHwnd());
  }
  RebuildMainSheetPages();
}

void CBytrove::OpenSettingsSheet() {
  if (!model_) return;
  CSetupCopy copy(*model_);  // the record, with the two lists it points to
  FolderChooser chooseFolder = [](plat::Hwnd owner, std::u16string& folder) {
    CBrowseFolderDlg dlg;
    if (dlg.DoModal(owner) != plat::IDOK || dlg.Path().empty()) return false;
    folder = dlg.Path();
    return true;
  };
  if (RunSettingsSheet(GetHwnd(), *model_, copy.record, chooseFolder)) ApplySettings(copy.record);
}

void CBytrove::OpenAboutSheet() { ShowAboutSheet(GetHwnd()); }

// The report opens on what the sheet shows: the active page's connection
// or plan; without one, on the first connection.
MainShowItem CBytrove::ReportSubject() {
  if (sheet_.GetHwnd())
    if (CMainWindowBase* page = sheet_.GetActiveMainPage())
      if (page->Item().type == kItemConnection || page->Item().type == kItemPlan) return page->Item();
  return {};
}

void CBytrove::OpenReport() {
  MainShowItem subject = ReportSubject();
  RunReport(GetHwnd(), model_.get(), subject.type, subject.id);
}
