// The frame window: never shown, it owns every long-lived object of the
// program (model, monitor, Today link, dial list, main sheet, tray icon,
// title-bar icon) and routes the commands of the tray menu, the pages and
// the Today item, and the private messages of the monitor thread.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/CMainWindowSheet.h"
#include "app/DialEntry.h"
#include "platform/win/Menu.h"
#include "platform/win/WindowObject.h"
#include "tariff/AlarmRules.h"
#include "ui/CNotify.h"

class CDataCenter;
struct SettingsRecord;
class CTrafficMonitor;
class CFrameTodayLink;
class CAlarmWatch;

class CBytrove : public plat::WindowObject {
 public:
  struct Options {
    std::u16string commandLine;  // the words after the program's name
    std::u16string programDir;   // ends with a backslash
    std::u16string exePath;      // the program file, for the start-up shortcut
    bool quitWithFrame = true;   // the frame's end ends the thread's message loop
  };

  explicit CBytrove(Options options);
  ~CBytrove() override;

  // The hidden frame titled "Bytrove"; false when the window cannot be made
  // (the model and the rest are then not built either).
  bool CreateFrame();

  CDataCenter* Model() { return model_.get(); }
  bool HasTrayIcon() const { return trayShown_; }
  const std::list<DialEntry>& DialList() const { return dialList_; }
  CMainWindowSheet& MainSheet() { return sheet_; }

  // What the report opens on: the active page's item, or an empty item
  // (the report then takes the first connection).
  MainShowItem ReportSubject();

  // Service request 0x0800; the result goes back to the sender.
  plat::LResult Request(int kind, plat::LParam argument);
  bool Dial(const char16_t* name);
  // Hangs up; a connection that cannot be hung up is named to the user.
  bool HangUp(const char16_t* name);
  void DisconnectAll();
  // Whether the connection was released a moment ago and the monitor may
  // not have seen it go yet.
  bool IsReleasing(const char16_t* name);

  // What a confirmed settings sheet leads to: the settings stored, the
  // pages rebuilt, and the title-bar icon, tray icon and Today item shown
  // or taken away as they now say. `settings` carries the page and Today
  // lists when they changed.
  void ApplySettings(const SettingsRecord& settings);

  bool AddTrayIcon();
  void RemoveTrayIcon();
  // Message 0x0700: lParam the tray icon's mouse message, or 0 with the
  // screen position in wParam (x high, y low).
  void ShowTrayMenu(plat::WParam wParam, plat::LParam lParam);

  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnCreate(const plat::CreateStruct&) override;
  void OnDestroy() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;
  bool OnClose() override;
  void OnSetFocus(plat::Hwnd previous) override;

  // Tracks the tray menu; tests answer it without a finger.
  virtual std::uint32_t TrackTrayMenu(plat::HMenu menu, std::uint32_t flags, int x, int y);
  // How long a released connection settles before the model's word on it
  // counts again: time for the monitor to see it go.
  virtual std::uint32_t SettleMs() const { return 1000; }
  void OnTimer(std::uintptr_t id) override;

  // The main sheet: made on first showing, kept when hidden.
  virtual void ShowMainSheet();
  virtual void HideMainSheet();
  virtual void RefreshMainSheet();
  virtual void RebuildMainSheetPages();
  virtual bool ShowConnectionPage(const char16_t* name);
  virtual bool ShowPlanPage(int index);
  // The screens the sheet leads to are not part of the program yet: these
  // are the places where the frame brings them up.
  virtual void OpenPlanEditor();
  virtual void OpenSettingsSheet();
  virtual void OpenAboutSheet();
  virtual void OpenReport();

 private:
  // Quitting: the confirmed shutdown of everything the frame built.
  void ShutDown();
  bool IsSessionActive(int index, std::u16string* name = nullptr);
  std::u16string ConnectionName(int index);
  int PlanCount();
  DialEntry* FindDialEntry(const char16_t* name);
  bool HangUpQuietly(const char16_t* name);
  void TellHangUpFailed(const std::vector<std::u16string>& names);
  bool IsSettling(DialEntry& entry);
  bool AnySettling();
  void StartSettling();
  int FillConnectionMenu(plat::HMenu menu, int first, bool checks);
  int FillPlanMenu(plat::HMenu menu);
  int FillBookmarkMenu(plat::HMenu menu);
  void OpenBookmark(int index);
  void PlaceTitleIcon(int position);
  // Warnings due since the last look go out as bubbles, at most one look
  // every few seconds (`paced`: the alarm timer looks, keeping that pace
  // itself); a tapped bubble opens the page of what it is about.
  void StartAlarmTimer();
  void CheckAlarms(std::int64_t now, bool paced = false);
  void OnAlarmTapped(std::uint32_t id);
  // Tells the user of history files that stopped taking writes (once per
  // failure streak) and of sessions set aside; the monitor thread queues
  // them, the frame shows them.
  void ShowHistoryNotices();

  static constexpr std::uintptr_t kSettleTimer = 1;
  // The alarms are looked at every few seconds whether or not the sheet
  // shows figures; the look shares a wake with other work when it can.
  static constexpr std::uintptr_t kAlarmTimer = 2;

  Options options_;
  std::mutex noticesLock_;
  std::vector<std::pair<int, std::u16string>> notices_;
  std::unique_ptr<CDataCenter> model_;
  std::unique_ptr<CTrafficMonitor> monitor_;
  std::unique_ptr<CFrameTodayLink> todayLink_;
  std::list<DialEntry> dialList_;
  bool trayShown_ = false;
  CNotify titleIcon_;  // its window exists only while shown
  CMainWindowSheet sheet_;  // its window exists after the first showing
  std::unique_ptr<CAlarmWatch> alarms_;
  std::int64_t lastAlarmCheck_ = 0;
  std::uint32_t nextBubbleId_ = 1;
  std::vector<std::pair<std::uint32_t, AlarmWarning>> bubbles_;  // shown, by id
};
