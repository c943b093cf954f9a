/*
 * Tests CSettings against a temporary device root and a freshly reset registry. Each test writes
 * the device files it needs, builds CSettings from the program directory, and checks the accessors
 * and what ends up in setup.xml, Today.xml and the start-up shortcut. Stored values are read back
 * through CXmlStore as attributes of the root's children, so tests do not depend on how the file
 * is laid out. Damage is observed through TakeDamagedFileNotes, which a test calls once beforehand
 * to discard older notes, so only notes from the step under test remain. Every path is resolved
 * against the root that SetUp installs, so SetUp must run before any file is touched.
 */
#include "config/CSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/CXmlStore.h"
#include "config/DamagedFiles.h"
#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shortcut.h"
#include "tests/platform/fs/SaveLimits.h"

namespace {

// kDir keeps its trailing backslash because expected work directories are built by appending to
// it, as in the damage cases.
constexpr char16_t kDir[] = u"\\Program Files\\Bytrove\\";
constexpr char16_t kSetup[] = u"\\Program Files\\Bytrove\\setup.xml";
constexpr char16_t kToday[] = u"\\Program Files\\Bytrove\\Today.xml";
// The presence of this file, not anything in setup.xml, is what StartWithSystem reports.
constexpr char16_t kShortcut[] = u"\\Windows\\StartUp\\Bytrove.lnk";

class SettingsTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array. The registry
  // reset restores the start-up folder value that the last test deletes.
  void SetUp() override {
    char pattern[] = "/tmp/bytrove_settings_XXXXXX";
    root_ = mkdtemp(pattern);
    plat::SetDeviceRootForTest(root_);
    plat::ResetRegistryForTest();
    ASSERT_TRUE(plat::CreateDirectory(u"\\Program Files"));
    ASSERT_TRUE(plat::CreateDirectory(kDir));
  }
  // The registry and the root are reset before the directory is removed, so nothing later resolves
  // paths into the deleted tree.
  void TearDown() override {
    plat::ResetRegistryForTest();
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }

  // Writes UTF-8 with no byte-order mark. ASSERT inside a void helper returns only from the
  // helper, so the calling test goes on after a failed open.
  void WriteText(const char16_t* path, const std::u16string& text) {
    const std::string utf8 = plat::WideToUtf8(text);
    auto f = plat::File::Open(path, "wb");
    ASSERT_TRUE(f);
    f->Write(utf8.data(), utf8.size());
  }
  // A missing file yields a marker string, so comparisons fail with a readable value. Otherwise
  // the buffer is sized from Length and filled by one Read.
  std::string ReadBytes(const char16_t* path) {
    auto f = plat::File::Open(path, "rb");
    if (!f) return "<missing>";
    std::string s(static_cast<std::size_t>(f->Length()), '\0');
    f->Read(s.data(), s.size());
    return s;
  }
  // The named attribute of the named child of the root, as stored.
  std::u16string Stored(const char16_t* path, const char16_t* element, const char16_t* attribute) {
    CXmlStore xml;
    // A file that fails to load and an absent element both give the same marker, so a malformed
    // file and a missing group look alike here.
    if (!xml.LoadFile(path) || !xml.FindChild(element)) return u"<none>";
    return xml.ChildAttribute(attribute);
  }

  std::string root_;
};

// With no setup.xml this is a first run: GetSettings hands out defaults and creates the default
// work directory, and the shortcut is the only file written.
TEST_F(SettingsTest, FirstRunUsesDefaultsAndWritesOnlyTheShortcut) {
  CSettings s(kDir);
  SettingsRecord r;
  TodayList today;
  MainShowList mainShow;
  // The lists are filled only through these pointers. SetSettings with a null list pointer leaves
  // the stored list unchanged, as the next test shows.
  r.todayItems = &today;
  r.mainShow = &mainShow;
  s.GetSettings(r);
  EXPECT_EQ(std::u16string(r.workDir), u"\\Program Files\\Bytrove\\WorkDir\\");
  EXPECT_TRUE(plat::DirectoryExists(r.workDir));
  EXPECT_EQ(r.notifyIconVisible, 1);
  EXPECT_EQ(r.startWithSystem, 1);
  EXPECT_EQ(r.favouriteVisible, 1);
  EXPECT_EQ(r.favouriteAutoDownload, 1);
  EXPECT_EQ(r.flowIntelVisible, 1);
  EXPECT_EQ(r.flowIntel, 1024);
  EXPECT_EQ(r.onlineIntelVisible, 1);
  EXPECT_EQ(r.onlineIntel, 60);
  EXPECT_EQ(r.todayVisible, 1);
  EXPECT_EQ(r.notificationVisible, 1);
  EXPECT_EQ(r.notificationPosition, 50);
  EXPECT_EQ(s.CountDay(), 1);
  EXPECT_TRUE(mainShow.empty());

  ASSERT_EQ(today.size(), 1u);
  EXPECT_EQ(today[0].name, u"活动连接");
  EXPECT_EQ(today[0].connected,
            u"<活动连接_名称> <活动连接_当前流量> 月 <活动连接_当月流量>\n发送 <活动连接_发送> 接收 <活动连接_接收>\n"
            u"IP地址 <活动连接_IP地址> 速度 <活动连接_速度>");
  EXPECT_EQ(today[0].disconnect, u"<上次连接_名称> 日 <上次连接_当日流量> 月 <上次连接_当月流量>");

  std::u16string target;
  ASSERT_TRUE(plat::ShReadShortcut(kShortcut, target));
  // ShReadShortcut returns only the target. That target is 44 characters: the 35-character path
  // with its two quotes, a space, and the 7 characters of -minize. This is the length the stored
  // text begins with.
  EXPECT_EQ(target, u"\"\\Program Files\\Bytrove\\Bytrove.exe\" -minize");
  // The phone's shortcut text: the target's length, "#", the target.
  EXPECT_EQ(ReadBytes(kShortcut), "44#\"\\Program Files\\Bytrove\\Bytrove.exe\" -minize");
  // Neither XML file is created on a first run; the defaults stay in memory until a setter stores
  // them.
  EXPECT_FALSE(plat::FileExists(kSetup));
  EXPECT_FALSE(plat::FileExists(kToday));
}

TEST_F(SettingsTest, ElementsInAnyOrderAndAMonitorWithoutOnlineIntel) {
  // The elements come in an order unlike the one SetSettings writes. Monitor lacks OnlineIntel,
  // OnlineAlermValve is not numeric, and there is no shortcut.
  WriteText(kSetup,
            u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Bytrove>\r\n"
            u"<AlermValve FlowAlerm=\"1\" FlowAlermValve=\"500\" OnlineAlerm=\"2\" OnlineAlermValve=\"x7\"/>\r\n"
            u"<Monitor FlowIntelVisible=\"0\" FlowIntel=\"2048\" OnlineIntelVisible=\"1\"/>\r\n"
            u"<CountDay>15</CountDay>\r\n"
            u"<Notification Position=\"70\" Visible=\"0\"/>\r\n"
            u"<MainShow><Item Type=\"1\" ID=\"GPRS\" Name=\"移动梦网\"/><Item Type=\"2\" ID=\"套餐\" Name=\"套餐\"/></MainShow>\r\n"
            u"<Favourite Visible=\"0\" AutoDownLoad=\"3\"/>\r\n"
            u"<Today Visible=\"0\"/>\r\n"
            u"<NotifyIcon Visible=\"0\"/>\r\n"
            u"<WorkDir>\\My Documents\\History\\</WorkDir>\r\n"
            u"</Bytrove>\r\n");
  CSettings s(kDir);
  EXPECT_EQ(s.WorkDir(), u"\\My Documents\\History\\");
  // A configured work directory is created on load, just as the default one is on a first run.
  EXPECT_TRUE(plat::DirectoryExists(u"\\My Documents\\History"));
  EXPECT_EQ(s.FlowIntelVisible(), 0);
  EXPECT_EQ(s.FlowIntel(), 2048);
  EXPECT_EQ(s.OnlineIntelVisible(), 1);
  EXPECT_EQ(s.OnlineIntel(), 0);  // the element is there, the attribute is not
  EXPECT_EQ(s.CountDay(), 15);
  EXPECT_EQ(s.NotificationVisible(), 0);
  EXPECT_EQ(s.NotificationPosition(), 70);
  EXPECT_EQ(s.FavouriteVisible(), 0);
  EXPECT_EQ(s.FavouriteAutoDownload(), 3);
  EXPECT_EQ(s.TodayVisible(), 0);
  // Today is not visible, so no default item is supplied, unlike when Today is visible with no
  // items.
  EXPECT_TRUE(s.TodayItems().empty());
  EXPECT_EQ(s.NotifyIconVisible(), 0);
  EXPECT_EQ(s.FlowAlerm(), 1);
  EXPECT_EQ(s.FlowAlermValve(), 500);
  EXPECT_EQ(s.OnlineAlerm(), 2);
  EXPECT_EQ(s.OnlineAlermValve(), 0);  // not a number
  EXPECT_EQ(s.StartWithSystem(), 0);   // no shortcut
  ASSERT_EQ(s.MainShow().size(), 2u);
  EXPECT_EQ(s.MainShow()[0], (MainShowItem{1, u"GPRS", u"移动梦网"}));
  EXPECT_EQ(s.MainShow()[1], (MainShowItem{2, u"套餐", u"套餐"}));

  // Reading the record and storing it unchanged writes the time unit as 60.
  SettingsRecord r;
  s.GetSettings(r);
  EXPECT_EQ(r.onlineIntel, 60);
  // SetSettings rewrites its own groups inside the existing file rather than starting a new one,
  // so AlermValve, which no group write touches, survives.
  s.SetSettings(r);
  EXPECT_EQ(Stored(kSetup, u"Monitor", u"OnlineIntel"), u"60");
  EXPECT_EQ(Stored(kSetup, u"Monitor", u"FlowIntel"), u"2048");
  CSettings again(kDir);
  EXPECT_EQ(again.OnlineIntel(), 60);
  EXPECT_EQ(again.MainShow(), s.MainShow());  // untouched with a null list
  EXPECT_EQ(again.FlowAlermValve(), 500);     // never written, still there
}

TEST_F(SettingsTest, MissingGroupsTakeTheirDefaults) {
  // Only the Today group is present, and Today.xml has no items. Every other group falls back to
  // its default, and visibility alone brings in the default item.
  WriteText(kSetup, u"<Bytrove><Today Visible=\"1\"/></Bytrove>");
  WriteText(kToday, u"<Bytrove></Bytrove>");
  const std::string todayBefore = ReadBytes(kToday);
  CSettings s(kDir);
  EXPECT_EQ(s.OnlineIntel(), 60);
  EXPECT_EQ(s.FlowIntel(), 1024);
  EXPECT_EQ(s.NotificationPosition(), 50);
  EXPECT_EQ(s.WorkDir(), u"\\Program Files\\Bytrove\\WorkDir\\");
  // A Today.xml without items while the item is visible: the default item,
  // in memory only.
  ASSERT_EQ(s.TodayItems().size(), 1u);
  EXPECT_EQ(s.TodayItems()[0], CSettings::DefaultTodayItem());
  EXPECT_EQ(ReadBytes(kToday), todayBefore);
}

TEST_F(SettingsTest, ListsRoundTripThroughTheirFiles) {
  WriteText(kSetup, u"<Bytrove><MainShow><Item Type=\"1\" ID=\"old\" Name=\"old\"/></MainShow></Bytrove>");
  CSettings s(kDir);
  // Quotes, angle brackets, ampersands and newlines must survive escaping on write and unescaping
  // on read in both files.
  const MainShowList mainShow = {{1, u"CMNET", u"移动\"网\""}, {2, u"Plan <A&B>", u"Plan <A&B>"}};
  const TodayList today = {{u"甲", u"a\nb", u"<x_名称>\n'q'"}, {u"乙", u"", u"c"}};
  s.SetMainShow(mainShow);
  s.SetToday(1, today);

  CSettings again(kDir);
  EXPECT_EQ(again.MainShow(), mainShow);
  EXPECT_EQ(again.TodayItems(), today);
  EXPECT_EQ(again.TodayVisible(), 1);

  // An empty Today list is stored as no Item elements, yet reading it back with Today visible
  // gives the default item instead of an empty list.
  again.SetMainShow({{1, u"GPRS", u"GPRS"}});
  again.SetToday(1, {});
  CSettings third(kDir);
  EXPECT_EQ(third.MainShow(), (MainShowList{{1, u"GPRS", u"GPRS"}}));
  ASSERT_EQ(third.TodayItems().size(), 1u);  // the default again, not stored
  EXPECT_EQ(third.TodayItems()[0], CSettings::DefaultTodayItem());
  EXPECT_EQ(ReadBytes(kToday).find("Item"), std::string::npos);
}

// Storing a record writes its groups in a fixed order; on a first run each
// group is appended to a new setup.xml, so the file shows that order. The
// default Today item, in memory until then, is stored with the Today items.
TEST_F(SettingsTest, StoringARecordWritesTheGroupsInOrder) {
  CSettings s(kDir);
  TodayList today;
  MainShowList mainShow = {{1, u"GPRS", u"GPRS"}};
  SettingsRecord r;
  r.todayItems = &today;
  // The today pointer is set before GetSettings, so it receives the in-memory default item.
  // mainShow is attached afterwards, so the stored list is the test's own and not the empty
  // default.
  s.GetSettings(r);
  r.mainShow = &mainShow;
  r.notificationPosition = 30;
  s.SetSettings(r);

  CXmlStore xml;
  ASSERT_TRUE(xml.LoadFile(kSetup));
  std::vector<std::u16string> names;
  while (xml.FindChild()) names.push_back(xml.ChildName());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"WorkDir", u"NotifyIcon", u"Favourite", u"Monitor", u"Today",
                                                u"MainShow", u"Notification"}));
  EXPECT_EQ(Stored(kSetup, u"Notification", u"Position"), u"30");
  EXPECT_EQ(Stored(kSetup, u"Monitor", u"OnlineIntel"), u"60");
  EXPECT_EQ(Stored(kSetup, u"Today", u"Visible"), u"1");
  EXPECT_EQ(Stored(kToday, u"Item", u"Name"), u"活动连接");

  CSettings again(kDir);
  EXPECT_EQ(again.MainShow(), mainShow);
  // This default item is now read from Today.xml, not supplied as the in-memory fallback.
  EXPECT_EQ(again.TodayItems(), TodayList{CSettings::DefaultTodayItem()});
  // The shortcut written on the first run is still there, so this later instance reports 1.
  EXPECT_EQ(again.StartWithSystem(), 1);
}

TEST_F(SettingsTest, MalformedFileIsKeptAsideThenReplacedByTheWrittenGroup) {
  const std::u16string malformed = u"<Bytrove><Monitor FlowIntel=\"5\"></Bytrove>";
  WriteText(kSetup, malformed);
  // Discards notes left by earlier tests in this process, so the count below covers only this
  // construction.
  TakeDamagedFileNotes();
  CSettings s(kDir);  // malformed at start: every default
  EXPECT_EQ(s.FlowIntel(), 1024);
  std::vector<DamagedFileNote> notes = TakeDamagedFileNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].path, kSetup);
  // The copy named by the note holds the original bytes exactly.
  EXPECT_EQ(ReadBytes(notes[0].copy.c_str()), plat::WideToUtf8(malformed));
  EXPECT_EQ(s.StartWithSystem(), 0) << "no first run: the shortcut's absence still counts";
  // The damaged content is not merged: the new file holds only NotifyIcon, so the Monitor value
  // from the damaged file is gone.
  s.SetNotifyIcon(0);
  CXmlStore xml;
  ASSERT_TRUE(xml.LoadFile(kSetup));
  EXPECT_TRUE(xml.IsWellFormed());
  EXPECT_EQ(Stored(kSetup, u"NotifyIcon", u"Visible"), u"0");
  EXPECT_EQ(Stored(kSetup, u"Monitor", u"FlowIntel"), u"<none>");
  EXPECT_EQ(ReadBytes(notes[0].copy.c_str()), plat::WideToUtf8(malformed)) << "the copy is never touched";
}

// Damaged after the start (another program wrote it): the next write keeps
// it aside too instead of replacing the user's settings without a trace.
TEST_F(SettingsTest, AFileDamagedWhileRunningIsKeptAsideAtTheNextWrite) {
  CSettings s(kDir);
  // Creates setup.xml, so this instance is past its first run before the file is overwritten
  // behind it.
  s.SetNotifyIcon(1);
  WriteText(kSetup, u"<Bytrove><WorkDir>\\My Documents\\");
  TakeDamagedFileNotes();
  // Only this write notices the damage. The note appears after it, and its copy holds the bytes as
  // overwritten.
  s.SetMonitor(1, 2048, 1, 60);
  std::vector<DamagedFileNote> notes = TakeDamagedFileNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(ReadBytes(notes[0].copy.c_str()), "<Bytrove><WorkDir>\\My Documents\\");
  EXPECT_EQ(Stored(kSetup, u"Monitor", u"FlowIntel"), u"2048");
}

// Every kind of damage to either file: defaults, the copy kept, the note.
TEST_F(SettingsTest, EachKindOfDamageIsKeptAsideWithItsNote) {
  // Ten ASCII characters, each followed by a zero byte, make 20 bytes. The length is passed
  // explicitly; otherwise the string would stop at the first zero.
  const std::string utf16 = std::string("<\0B\0y\0t\0r\0o\0v\0e\0/\0>\0", 20);
  const struct {
    const char* kind;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"truncated", "<Bytrove>\r\n<WorkDir>\\My Documents\\Work\\</WorkDir>\r\n<Monitor FlowIntel=\"2"},
      {"wrong encoding (UTF-16)", utf16},
      {"wrong encoding (GBK without declaration)", "<Bytrove><WorkDir>\\\xd6\xd0\xce\xc4\\</WorkDir></Bytrove>"},
  };
  // For Today.xml, a valid setup.xml with Today visible is written first, so Today.xml is actually
  // read and the default item is expected.
  for (const char16_t* file : {kSetup, kToday}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.kind) + (file == kSetup ? " setup.xml" : " Today.xml"));
      // Both files are deleted before each case, so damage from the previous case cannot carry
      // over.
      plat::DeleteFile(kSetup);
      plat::DeleteFile(kToday);
      if (file == kToday) WriteText(kSetup, u"<Bytrove><Today Visible=\"1\"/></Bytrove>");
      {
        // Raw bytes go through File directly, because WriteText would encode them as UTF-8 text.
        auto f = plat::File::Open(file, "wb");
        ASSERT_TRUE(f);
        f->Write(c.bytes.data(), c.bytes.size());
      }
      TakeDamagedFileNotes();
      CSettings s(kDir);
      // The defaults hold in every case, including the default Today item when Today.xml is the
      // damaged file.
      EXPECT_EQ(s.WorkDir(), std::u16string(kDir) + u"WorkDir\\");
      EXPECT_EQ(s.TodayItems(), TodayList{CSettings::DefaultTodayItem()});
      std::vector<DamagedFileNote> notes = TakeDamagedFileNotes();
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_EQ(notes[0].path, file);
      EXPECT_EQ(ReadBytes(notes[0].copy.c_str()), c.bytes);
      // After a damaged load the file no longer exists at its own path; only the noted copy
      // remains.
      EXPECT_FALSE(plat::FileExists(file)) << "nothing is written until a setting changes";
    }
  }
}

TEST_F(SettingsTest, AStrayNulAfterTheRootIsNoDamage) {
  // WriteText turns the trailing zero character into a single zero byte after the closing tag. The
  // file still parses, so 5 is read and no note is taken.
  WriteText(kSetup, std::u16string(u"<Bytrove><Monitor FlowIntel=\"5\"/></Bytrove>") + u'\0');
  TakeDamagedFileNotes();
  CSettings s(kDir);
  EXPECT_EQ(s.FlowIntel(), 5);
  EXPECT_TRUE(TakeDamagedFileNotes().empty());
}

// A save that cannot be completed (a quota, a full disk) leaves both files
// exactly as they were.
TEST_F(SettingsTest, AFailedSaveLeavesTheOldFiles) {
  {
    // Sets up known contents for both files. The block ends this instance before the bytes are
    // captured.
    CSettings s(kDir);
    s.SetWorkDir(u"\\My Documents\\Work\\");
    s.SetToday(1, TodayList{{u"mine", u"off <活动连接_名称>", u"on"}});
  }
  const std::string setup = ReadBytes(kSetup);
  const std::string today = ReadBytes(kToday);
  ASSERT_NE(setup.find("Work"), std::string::npos);
  const std::u16string longText(4000, u'x');
  // The lambda's true is what comes back as 1; whether the saves inside it completed is judged
  // only by the file bytes afterwards.
  EXPECT_EQ(savetest::SaveUnderSizeLimit(64, [&] {
              CSettings s(kDir);
              s.SetMonitor(1, 2048, 1, 60);
              s.SetToday(1, TodayList{{u"new", longText, longText}});
              return true;
            }),
            1);
  EXPECT_EQ(ReadBytes(kSetup), setup);
  EXPECT_EQ(ReadBytes(kToday), today);
  CXmlStore xml;
  ASSERT_TRUE(xml.ParseText(u"<Bytrove/>"));
  // A direct SaveFile under a 4-byte limit reports its failure as 0.
  EXPECT_EQ(savetest::SaveUnderSizeLimit(4, [&] { return xml.SaveFile(kSetup); }), 0) << "the save says it failed";
  EXPECT_EQ(ReadBytes(kSetup), setup);
  std::vector<plat::FindEntry> entries;
  // The two entries are the two settings files; any other match for the pattern would be something
  // a save left behind.
  ASSERT_TRUE(plat::FindFiles(kDir, u"*.xml*", entries));
  EXPECT_EQ(entries.size(), 2u) << "no temporary left beside them";
}

TEST_F(SettingsTest, StartWithSystemFollowsTheShortcut) {
  CSettings s(kDir);
  // A first run writes the shortcut, so the option starts on.
  ASSERT_EQ(s.StartWithSystem(), 1);
  s.SetNotifyIcon(1);  // setup.xml now exists: no longer a first run
  s.SetStartWithSystem(0);
  EXPECT_EQ(s.StartWithSystem(), 0);
  EXPECT_FALSE(plat::FileExists(kShortcut));
  // A fresh instance reads the option from whether the shortcut exists.
  EXPECT_EQ(CSettings(kDir).StartWithSystem(), 0);

  s.SetStartWithSystem(1);
  EXPECT_TRUE(plat::FileExists(kShortcut));
  EXPECT_EQ(CSettings(kDir).StartWithSystem(), 1);

  // Without the registry's start-up folder the option is off.
  plat::RegKey key;
  // The reset registry holds this value, so both calls must succeed. Once it is gone,
  // SetStartWithSystem(1) has no folder to place a shortcut in.
  ASSERT_EQ(key.Open(plat::HKEY_LOCAL_MACHINE, u"System\\Explorer\\Shell Folders"), plat::ERROR_SUCCESS);
  ASSERT_EQ(plat::RegDeleteValue(key.Get(), u"StartUp"), plat::ERROR_SUCCESS);
  s.SetStartWithSystem(1);
  EXPECT_EQ(s.StartWithSystem(), 0);
  EXPECT_EQ(CSettings(kDir).StartWithSystem(), 0);
}

}  // namespace
