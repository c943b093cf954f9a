// The settings store: the user's settings in memory, kept in "setup.xml"
// (general settings, main-window items) and "Today.xml" (Today items) in the
// program directory, plus the start-up shortcut that makes Bytrove start
// with the system. Every setter changes memory and rewrites its file at once
// (load, edit, save); there is no cache of parsed documents and no lock: the
// model that extends this class holds its lock around every use.
#pragma once

#include <cstdint>
#include <string>

#include "config/SettingsRecord.h"

class CSettings {
 public:
  // programDir ends with a backslash; exePath is the program's full device
  // path (the shortcut's target), programDir + "Bytrove.exe" when null.
  explicit CSettings(const char16_t* programDir, const char16_t* exePath = nullptr);

  void GetSettings(SettingsRecord& record) const;
  void SetSettings(const SettingsRecord& record);

  // One setter per group.
  void SetWorkDir(const char16_t* workDir);
  void SetNotifyIcon(std::int32_t visible);
  void SetNotification(std::int32_t visible, std::int32_t position);
  void SetFavourite(std::int32_t visible, std::int32_t autoDownload);
  void SetMonitor(std::int32_t flowIntelVisible, std::int32_t flowIntel, std::int32_t onlineIntelVisible,
                  std::int32_t onlineIntel);
  void SetTodayVisible(std::int32_t visible);
  void SetToday(std::int32_t visible, const TodayList& items);
  void SetMainShow(const MainShowList& items);
  void SetStartWithSystem(std::int32_t on);
  void SetAlarms(std::int32_t flowAlerm, std::int32_t flowAlermValve, std::int32_t onlineAlerm,
                 std::int32_t onlineAlermValve);

  const std::u16string& ProgramDir() const { return programDir_; }
  const std::u16string& SetupPath() const { return setupPath_; }
  const std::u16string& TodayPath() const { return todayPath_; }
  const std::u16string& WorkDir() const { return workDir_; }
  const MainShowList& MainShow() const { return mainShow_; }
  const TodayList& TodayItems() const { return today_; }
  std::int32_t TodayVisible() const { return todayVisible_; }
  std::int32_t NotifyIconVisible() const { return notifyIconVisible_; }
  std::int32_t NotificationVisible() const { return notificationVisible_; }
  std::int32_t NotificationPosition() const { return notificationPosition_; }
  std::int32_t FavouriteVisible() const { return favouriteVisible_; }
  std::int32_t FavouriteAutoDownload() const { return favouriteAutoDownload_; }
  std::int32_t FlowIntelVisible() const { return flowIntelVisible_; }
  std::int32_t FlowIntel() const { return flowIntel_; }
  std::int32_t OnlineIntelVisible() const { return onlineIntelVisible_; }
  std::int32_t OnlineIntel() const { return onlineIntel_; }  // as stored
  std::int32_t StartWithSystem() const { return startWithSystem_; }
  // Loaded, never written.
  std::int32_t CountDay() const { return countDay_; }
  // The alarms, written by SetAlarms (and SetSettings).
  std::int32_t FlowAlerm() const { return flowAlerm_; }
  std::int32_t FlowAlermValve() const { return flowAlermValve_; }
  std::int32_t OnlineAlerm() const { return onlineAlerm_; }
  std::int32_t OnlineAlermValve() const { return onlineAlermValve_; }

  // The shortcut's path from the registry's start-up folder; false when the
  // registry names none.
  static bool StartupShortcutPath(std::u16string& path);
  // The default Today item: "活动连接" with its two templates.
  static TodayItem DefaultTodayItem();

 private:
  void Load();
  void LoadToday();
  void AddDefaultTodayIfNeeded();
  void SaveGroup(const char16_t* element, const char16_t* const* names, const std::int32_t* values,
                 int count);
  void SaveTodayItems();

  std::u16string programDir_;
  std::u16string exePath_;
  std::u16string setupPath_;
  std::u16string todayPath_;

  std::u16string workDir_;
  MainShowList mainShow_;
  std::int32_t todayVisible_ = 1;
  TodayList today_;
  std::int32_t notifyIconVisible_ = 1;
  std::int32_t notificationVisible_ = 1;
  std::int32_t notificationPosition_ = 50;
  std::int32_t favouriteVisible_ = 1;
  std::int32_t favouriteAutoDownload_ = 1;
  std::int32_t flowIntelVisible_ = 1;
  std::int32_t flowIntel_ = 1024;
  std::int32_t onlineIntelVisible_ = 1;
  std::int32_t onlineIntel_ = 60;
  std::int32_t countDay_ = 1;
  std::int32_t flowAlerm_ = 0;
  std::int32_t flowAlermValve_ = 0;
  std::int32_t onlineAlerm_ = 0;
  std::int32_t onlineAlermValve_ = 0;
  std::int32_t startWithSystem_ = 0;
};
