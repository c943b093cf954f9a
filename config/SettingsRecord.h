// The settings as one record: how they travel between the settings store,
// the model and the settings dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An item of the main window's page list: type 1 a connection, 2 a tariff
// plan; id names the connection or plan, name is the tab text.
struct MainShowItem {
  std::int32_t type = 0;
  std::u16string id;
  std::u16string name;

  bool operator==(const MainShowItem&) const = default;
};

// A Today display item: its name and the two text templates (line breaks
// as line feeds).
struct TodayItem {
  std::u16string name;
  std::u16string disconnect;
  std::u16string connected;

  bool operator==(const TodayItem&) const = default;
};

using MainShowList = std::vector<MainShowItem>;
using TodayList = std::vector<TodayItem>;

constexpr std::size_t kWorkDirCapacity = 260;

struct SettingsRecord {
  char16_t workDir[kWorkDirCapacity] = {};
  std::int32_t notifyIconVisible = 0;
  std::int32_t startWithSystem = 0;
  std::int32_t favouriteVisible = 0;
  std::int32_t favouriteAutoDownload = 0;
  std::int32_t flowIntelVisible = 0;
  std::int32_t flowIntel = 0;
  std::int32_t onlineIntelVisible = 0;
  std::int32_t onlineIntel = 0;  // reading the settings always reports 60
  std::int32_t todayVisible = 0;
  TodayList* todayItems = nullptr;    // owned by the caller; null = leave alone
  MainShowList* mainShow = nullptr;   // owned by the caller; null = leave alone
  std::int32_t notificationVisible = 0;
  std::int32_t notificationPosition = 0;
  // The daily data alarm (MB today over every connection) and the session
  // time alarm (minutes online in one session): switch and threshold each.
  std::int32_t flowAlerm = 0;
  std::int32_t flowAlermValve = 0;
  std::int32_t onlineAlerm = 0;
  std::int32_t onlineAlermValve = 0;
};
