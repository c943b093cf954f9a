// Shared by the report tests: a private device, a model with two
// connections and a plan over both (in the other order), and sessions
// written straight into the history files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "history/CHistoryFile.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"
#include "tariff/PlanStore.h"

namespace reporttest {

// kDir is the device directory that SetUp creates and hands to the model; kWork under it is where
// Commit writes each connection's history file, so Commit(u"cmnet", r) writes "\Program
// Files\Bytrove\WorkDir\cmnet.hst".
constexpr char16_t kDir[] = u"\\Program Files\\Bytrove\\";
constexpr char16_t kWork[] = u"\\Program Files\\Bytrove\\WorkDir\\";

// Reads the fields as local time under the TZ that SetUp sets (CST-8, UTC+8), so Local(2024, 5, 1)
// is 2024-04-30 16:00 UTC; call it only after SetUp.
inline std::int64_t Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  plat::SystemTime st;
  st.year = y;
  st.month = mo;
  st.day = d;
  st.hour = h;
  st.minute = mi;
  st.second = s;
  return plat::LocalToTime(st);
}

inline HistoryRecord Rec(std::int64_t start, std::uint32_t received, std::uint32_t sent, std::uint32_t online) {
  HistoryRecord r;
  r.start = start;
  r.received = received;
  r.sent = sent;
  r.online = online;
  return r;
}

inline std::string U8(std::u16string_view s) { return plat::WideToUtf8(s); }

class ReportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixing the zone before any time is built makes day and period edges the same on every host.
    setenv("TZ", "CST-8", 1);
    tzset();
    char pattern[] = "/tmp/bytrove_report_XXXXXX";
    root_ = mkdtemp(pattern);
    // Each test gets an empty device and registry under a fresh temporary directory.
    plat::SetDeviceRootForTest(root_);
    plat::ResetRegistryForTest();
    // Parent first: kDir is created inside it.
    ASSERT_TRUE(plat::CreateDirectory(u"\\Program Files"));
    ASSERT_TRUE(plat::CreateDirectory(kDir));
    ASSERT_TRUE(plat::CreateDirectory(u"\\My Documents"));
    model_ = std::make_unique<CDataCenter>(kDir, 0);
    model_->AddConnection(u"cmnet");
    model_->AddConnection(u"cmwap");
  }
  // The model goes first, while its device root and registry still exist.
  void TearDown() override {
    model_.reset();
    plat::ResetRegistryForTest();
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }

  // A plan counting the given connections, slot by slot.
  void AddPlan(const std::u16string& name, std::initializer_list<const char16_t*> connections, int countDay) {
    TariffPlan p;
    SetPlanText(p.name, name);
    int slot = 0;
    for (const char16_t* c : connections) SetPlanText(p.Connection[slot++], c);
    p.CountDay = countDay;
    // A failed ASSERT here leaves only AddPlan, not the calling test.
    ASSERT_EQ(model_->Plans()->Add(p), 1);
  }

  // Goes through the slot, so the record ends up appended as a committed session.
  static void Commit(const std::u16string& connection, const HistoryRecord& r) {
    CHistoryFile f;
    f.SetPath((std::u16string(kWork) + connection + u".hst").c_str());
    ASSERT_EQ(f.WriteCurrent(r), 1);
    ASSERT_EQ(f.CommitCurrent(), 1);
  }

  std::string root_;
  std::unique_ptr<CDataCenter> model_;
};

}  // namespace reporttest
