// The Today link on a private device: placing the library, the item's
// registry entry and its states, the rebuild requests to the desktop
// window, and a publish answered to a stand-in for the item window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "config/SettingsRecord.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"
#include "platform/ipc/FileMapping.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Today.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "tests/platform/win/DisplayTest.h"
#include "today/CTodayLink.h"
#include "today/TodayBlock.h"

using namespace plat;

namespace {

// The trailing backslash is part of the value; the first test also passes the same folder without
// it to check that both forms reach the same library.
constexpr char16_t kDir[] = u"\\Program Files\\Bytrove\\";
// The parent of every item key; WithoutTheItemsKeyEverythingFailsQuietly deletes it to reach the
// state where the manager cannot open it.
constexpr char16_t kItemsKey[] = u"SOFTWARE\\Microsoft\\Today\\Items";
// Show creates this key with its values and Hide deletes it, so KeyExists on it tells whether the
// item is registered.
constexpr char16_t kItemKey[] = u"SOFTWARE\\Microsoft\\Today\\Items\\Bytrove";

// True only when the file opens and every byte is written, so a short write also stops the calling
// ASSERT_TRUE.
bool WriteDeviceFile(std::u16string_view path, const std::string& content) {
  auto f = plat::File::Open(path, "wb");
  return f && f->Write(content.data(), content.size()) == content.size();
}

// Reads at most 256 bytes, enough for the short contents these tests write. The result is resized
// to the count actually read, and "<missing>" makes a comparison with expected text fail instead
// of matching an empty string.
std::string ReadDeviceFile(std::u16string_view path) {
  auto f = plat::File::Open(path, "rb");
  if (!f) return "<missing>";
  std::string s(256, '\0');
  s.resize(f->Read(s.data(), s.size()));
  return s;
}

// Uses Open, not Create, so checking for a key never brings it into being.
bool KeyExists(std::u16string_view path) {
  RegKey key;
  return key.Open(HKEY_LOCAL_MACHINE, path) == ERROR_SUCCESS;
}

// Create makes the item key when it is missing, which lets a test build a key holding only Type.
// The ASSERTs end only this helper, not the calling test.
void SetItemValue(std::u16string_view name, std::uint32_t value) {
  RegKey key;
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kItemKey), ERROR_SUCCESS);
  ASSERT_EQ(RegSetDword(key.Get(), name, value), ERROR_SUCCESS);
}

class TodayLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes the zone so that local-time conversions give the same results on every host.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    char tmpl[] = "/tmp/bytrove-todaylink-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    root_ = mkdtemp(tmpl);
    setenv("BYTROVE_DEVICE_ROOT", root_.c_str(), 1);
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
    CreateDirectory(u"\\Program Files");
    CreateDirectory(kDir);
    // The library beside the program; its content "new library" is what the copy tests look for in
    // the system folder.
    ASSERT_TRUE(WriteDeviceFile(u"\\Program Files\\Bytrove\\Peekstrip.dll", "new library"));
  }
  void TearDown() override {
    // The registry is reset before the device root is cleared, so no keys carry over into the next
    // test.
    ResetRegistryForTest();
    SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }
  std::string root_;
};

// --- the library in place -------------------------------------------------

TEST_F(TodayLinkTest, LibraryIsCopiedOverTheOldOne) {
  CreateDirectory(u"\\windows");
  ASSERT_TRUE(WriteDeviceFile(u"\\windows\\Peekstrip.dll", "old library"));
  CDataCenter model(kDir, 0);
  // Constructing the link is what copies the library over the older one.
  CTodayLink link(kDir, model);
  EXPECT_EQ(ReadDeviceFile(u"\\windows\\Peekstrip.dll"), "new library");
  // The system folder is made when the device lacks it; a directory given
  // without its final backslash names the same library.
  std::filesystem::remove_all(root_ + "/windows");
  // The folder is named here without its final backslash.
  CTodayLink again(u"\\Program Files\\Bytrove", model);
  EXPECT_EQ(ReadDeviceFile(u"\\windows\\Peekstrip.dll"), "new library");
}

TEST_F(TodayLinkTest, LibraryIsKeptWhenThereIsNothingToCopy) {
  CreateDirectory(u"\\windows");
  ASSERT_TRUE(WriteDeviceFile(u"\\windows\\Peekstrip.dll", "installed"));
  CDataCenter model(kDir, 0);
  // Started from the system folder itself (in any letter case): no copy
  // onto itself.
  { CTodayLink link(u"\\Windows\\", model); }
  EXPECT_EQ(ReadDeviceFile(u"\\windows\\Peekstrip.dll"), "installed");
  // No library beside the program: the one in place survives.
  CreateDirectory(u"\\Empty");
  { CTodayLink link(u"\\Empty\\", model); }
  EXPECT_EQ(ReadDeviceFile(u"\\windows\\Peekstrip.dll"), "installed");
}

// --- the registry item ----------------------------------------------------

TEST_F(TodayLinkTest, ShowRegistersTheItemAndHideRemovesIt) {
  CDataCenter model(kDir, 0);
  CTodayLink link(kDir, model);
  // Manager is non-null until Shutdown, after which it returns nullptr.
  ASSERT_NE(link.Manager(), nullptr);
  EXPECT_EQ(link.Manager()->Status(), kTodayItemAbsent);
  link.Show();
  EXPECT_EQ(link.Manager()->Status(), kTodayItemEnabled);

  RegKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kItemKey), ERROR_SUCCESS);
  const std::pair<const char16_t*, std::uint32_t> numbers[] = {
      {u"Enabled", 1}, {u"Options", 0}, {u"Type", 4}, {u"Selectability", 1}};
  for (auto [name, expected] : numbers) {
    // Seeded with 99 so that a query which writes nothing still fails the comparison.
    std::uint32_t value = 99;
    EXPECT_EQ(RegQueryDword(key.Get(), name, &value), ERROR_SUCCESS);
    // The failure message widens each UTF-16 unit to a char, which is enough for these ASCII value
    // names.
    EXPECT_EQ(value, expected) << std::string(name, name + std::char_traits<char16_t>::length(name));
  }
  std::uint32_t type = 0, size = 0;
  // A null data buffer asks only for the type and the byte size.
  ASSERT_EQ(RegQueryValueEx(key.Get(), u"DLL", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  const std::u16string dll = u"\\windows\\Peekstrip.dll";
  // The path has 22 characters, so 23 units with the terminator, times 2 bytes, gives 46.
  EXPECT_EQ(size, (dll.size() + 1) * 2) << "the path is stored with its terminating zero";
  std::u16string text;
  RegQueryString(key.Get(), u"DLL", &text);
  EXPECT_EQ(text, dll);
  key.Close();

  link.Hide();
  EXPECT_EQ(link.Manager()->Status(), kTodayItemAbsent);
  EXPECT_FALSE(KeyExists(kItemKey));
  // A second Hide finds no key and leaves the status Absent.
  link.Hide();  // nothing there: nothing to do
  EXPECT_EQ(link.Manager()->Status(), kTodayItemAbsent);
}

TEST_F(TodayLinkTest, StatusTellsTheStatesApart) {
  CDataCenter model(kDir, 0);
  CTodayLink link(kDir, model);
  CTodayManager& manager = *link.Manager();
  EXPECT_EQ(manager.Status(), kTodayItemAbsent);
  // The key exists but lacks Enabled, so the status is Disabled, not Absent; Absent depends on the
  // key alone.
  SetItemValue(u"Type", 4);  // a key without Enabled
  EXPECT_EQ(manager.Status(), kTodayItemDisabled);
  {
    RegKey key;
    key.Open(HKEY_LOCAL_MACHINE, kItemKey);
    // A REG_SZ "1" is not read as a DWORD, so the status stays Disabled.
    RegSetString(key.Get(), u"Enabled", u"1");  // not a number: unreadable
  }
  EXPECT_EQ(manager.Status(), kTodayItemDisabled);
  SetItemValue(u"Enabled", 0);
  EXPECT_EQ(manager.Status(), kTodayItemDisabled);
  SetItemValue(u"Enabled", 1);
  EXPECT_EQ(manager.Status(), kTodayItemEnabled);
}

TEST_F(TodayLinkTest, ShowMendsADisabledItem) {
  CDataCenter model(kDir, 0);
  CTodayLink link(kDir, model);
  SetItemValue(u"Enabled", 0);
  {
    RegKey key;
    key.Open(HKEY_LOCAL_MACHINE, kItemKey);
    // Show must also rewrite a DLL path that points elsewhere, not only set Enabled.
    RegSetString(key.Get(), u"DLL", u"\\somewhere\\else.dll");
  }
  link.Show();
  EXPECT_EQ(link.Manager()->Status(), kTodayItemEnabled);
  RegKey key;
  key.Open(HKEY_LOCAL_MACHINE, kItemKey);
  std::u16string dll;
  RegQueryString(key.Get(), u"DLL", &dll);
  EXPECT_EQ(dll, u"\\windows\\Peekstrip.dll");
}

TEST_F(TodayLinkTest, WithoutTheItemsKeyEverythingFailsQuietly) {
  CDataCenter model(kDir, 0);
  // Deleted before the link is constructed, so the manager fails to open the key from the start.
  ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, kItemsKey), ERROR_SUCCESS);
  CTodayLink link(kDir, model);
  EXPECT_EQ(link.Manager()->Status(), kTodayItemsKeyFailed);
  link.Show();
  link.Hide();
  EXPECT_FALSE(link.Manager()->Register());
  EXPECT_FALSE(link.Manager()->Enable(true));
  EXPECT_FALSE(KeyExists(kItemsKey))
      << "nothing may be written below a key the manager could not open";
}

// --- rebuild requests and publishing (need a display) ----------------------

std::vector<Msg> g_got;
// Records WM_WININICHANGE and every message from WM_USER up; all of them still go to
// DefWindowProc.
LResult RecordingProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  if (msg == WM_WININICHANGE || msg >= WM_USER) g_got.push_back(Msg{hwnd, msg, w, l, 0, {}});
  return DefWindowProc(hwnd, msg, w, l);
}

int Count(Hwnd hwnd, std::uint32_t message, WParam w) {
  int n = 0;
  // Each bool adds 0 or 1 to the count.
  for (const Msg& m : g_got) n += m.hwnd == hwnd && m.message == message && m.wParam == w;
  return n;
}

// The predicate is never true, so this always waits the full time, letting any unwanted posts
// arrive before a count is checked.
void Pump(int ms) {
  wintest::PumpUntil([] { return false; }, ms);
}

class TodayLinkWindowTest : public TodayLinkTest {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    TodayLinkTest::SetUp();
    WndClass wc;
    // A registered class outlives the test, so it is registered only when it is not already known.
    if (!GetClassInfo(u"DesktopExplorerWindow", wc)) RegisterClass(WndClass{u"DesktopExplorerWindow", RecordingProc});
    if (!GetClassInfo(u"TodayLinkItem", wc)) RegisterClass(WndClass{u"TodayLinkItem", RecordingProc});
    desktop_ = CreateWindowEx(0, u"DesktopExplorerWindow", u"desktop", 0, 700, 0, 10, 10, 0, 0, nullptr, nullptr);
    ASSERT_NE(desktop_, 0u);
    // Rebuild requests go to GetDesktopWindow, so the test is meaningful only when that returns
    // this window.
    BYTROVE_REQUIRE(GetDesktopWindow() == desktop_, "a device shell's desktop runs on this display");
    // Drops whatever the window received while being created.
    g_got.clear();
  }
  void TearDown() override {
    if (desktop_) DestroyWindow(desktop_);
    TodayLinkTest::TearDown();
  }
  // Counts only rebuild requests: WM_WININICHANGE to the desktop window with kTodayRebuild as
  // wParam.
  int Rebuilds() { return Count(desktop_, WM_WININICHANGE, kTodayRebuild); }
  Hwnd desktop_ = 0;
};

TEST_F(TodayLinkWindowTest, EachChangeAsksForOneRebuild) {
  CDataCenter model(kDir, 0);
  CTodayLink link(kDir, model);
  link.Show();
  ASSERT_TRUE(wintest::PumpUntil([&] { return Rebuilds() == 1; }));
  // A request is posted only when the item's state changes.
  link.Show();  // already enabled: no change, no request
  Pump(200);
  EXPECT_EQ(Rebuilds(), 1);

  link.Manager()->Disable();
  ASSERT_TRUE(wintest::PumpUntil([&] { return Rebuilds() == 2; }));
  EXPECT_EQ(link.Manager()->Status(), kTodayItemDisabled);
  // Enabling a disabled item is a change, so it returns true and posts the third request.
  EXPECT_TRUE(link.Manager()->Enable(false));
  ASSERT_TRUE(wintest::PumpUntil([&] { return Rebuilds() == 3; }));

  // At exit the item goes away with one more request; later calls change
  // nothing.
  link.Shutdown();
  ASSERT_TRUE(wintest::PumpUntil([&] { return Rebuilds() == 4; }));
  EXPECT_FALSE(KeyExists(kItemKey));
  EXPECT_EQ(link.Manager(), nullptr);
  link.Hide();
  link.Show();
  Pump(200);
  EXPECT_EQ(Rebuilds(), 4);
  EXPECT_FALSE(KeyExists(kItemKey));
}

TEST_F(TodayLinkWindowTest, HidingAnAbsentItemPostsNothing) {
  CDataCenter model(kDir, 0);
  CTodayLink link(kDir, model);
  link.Hide();
  // Without Shutdown the manager still exists, but Disable fails when there is no key.
  EXPECT_FALSE(link.Manager()->Disable()) << "no key to disable";
  link.Shutdown();
  Pump(200);
  EXPECT_EQ(Rebuilds(), 0);
}

// The block as the item would read it: the state and the lines.
struct BlockText {
  char16_t state = 0;
  std::vector<std::u16string> lines;
};
// Create on the shared name gives the block the link wrote, or a zero-filled one when no handle
// holds it.
bool ReadBlock(BlockText& out) {
  FileMapping mapping;
  MappedView view;
  if (!mapping.Create(kTodayMappingName, kTodayBlockBytes) || !view.Map(mapping, false)) return false;
  const char16_t* units = static_cast<const char16_t*>(view.Data());
  out.state = units[kTodayStateUnit];
  out.lines.clear();
  std::size_t at = kTodayFirstLineUnit;
  // Lines are NUL-terminated and an empty line ends the list, bounded by kTodayBlockUnits. For
  // "idle\0off\0\0", at moves on by 5 and then 4 and stops at the empty line.
  while (at < kTodayBlockUnits && units[at]) {
    std::u16string line(units + at);
    at += line.size() + 1;
    out.lines.push_back(line);
  }
  return true;
}

TEST_F(TodayLinkWindowTest, PublishAnswersTheItemWindow) {
  CDataCenter model(kDir, 0);
  // The second field of each entry gives the line shown while not connected, and the third the
  // line shown while connected. A newline in the third field splits it into two lines, so
  // connected gives "CMNET up", "second", "on".
  model.SetToday(1, TodayList{{u"one", u"idle", u"<活动连接_名称> up\nsecond"},
                              {u"two", u"off", u"on"}});
  model.AddConnection(u"CMNET");
  CTodayLink link(kDir, model);
  Hwnd item = CreateWindowEx(0, u"TodayLinkItem", u"item", 0, 720, 0, 10, 10, 0, 0, nullptr, nullptr);
  ASSERT_NE(item, 0u);

  // Publish writes the block and posts WM_TODAY_SYNC with wParam 0 to the given window, which
  // Target then reports.
  ASSERT_TRUE(link.Publish(item));
  EXPECT_EQ(link.Target(), item);
  ASSERT_TRUE(wintest::PumpUntil([&] { return Count(item, WM_TODAY_SYNC, 0) == 1; }));
  BlockText block;
  ASSERT_TRUE(ReadBlock(block));
  // The state is the character '0', not the zero unit of an empty block.
  EXPECT_EQ(block.state, u'0');
  EXPECT_EQ(block.lines, (std::vector<std::u16string>{u"idle", u"off"}));

  // A connection comes up: the Connected templates, expanded from the model.
  model.StartSession(u"CMNET", plat::Now() - 5, 0x0100000A);
  ASSERT_TRUE(link.Publish(item));
  ASSERT_TRUE(wintest::PumpUntil([&] { return Count(item, WM_TODAY_SYNC, 0) == 2; }));
  ASSERT_TRUE(ReadBlock(block));
  EXPECT_EQ(block.state, u'1');
  EXPECT_EQ(block.lines, (std::vector<std::u16string>{u"CMNET up", u"second", u"on"}));

  // After shutdown the block is gone and nothing answers any more.
  link.Shutdown();
  // After Shutdown, Publish returns false and posts nothing.
  EXPECT_FALSE(link.Publish(item));
  Pump(200);
  EXPECT_EQ(Count(item, WM_TODAY_SYNC, 0), 2);
  ASSERT_TRUE(ReadBlock(block));
  // Here the state compares with the number 0, not '0': with no handle left open, the block is
  // new.
  EXPECT_EQ(block.state, 0) << "the last handle closed: a new block starts from zeros";
  DestroyWindow(item);
}

}  // namespace
