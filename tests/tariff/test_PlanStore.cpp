/*
 * Tests PlanStore against a temporary folder that stands in for the device file system. Each test
 * opens a store on kDir, changes it, and compares profile.xml byte for byte with text built by
 * Profile and Document. SetUp gives every test a fresh mkdtemp root and TearDown deletes it, so
 * tests share no files. Plan and Profile describe the same plan, one as a TariffPlan and one as
 * the XML the store is expected to write, so the two must change together. Later tests damage the
 * file, cap the file size, or rewrite the file behind the store's back to see which changes fail
 * and what stays.
 */
#include "tariff/PlanStore.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/DamagedFiles.h"
#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"
#include "tariff/UnitCode.h"

namespace {

// The store is opened on the folder and names profile.xml itself; kFile spells out that path for
// the helpers' direct reads and writes.
constexpr char16_t kDir[] = u"\\Program Files\\Bytrove\\";
constexpr char16_t kFile[] = u"\\Program Files\\Bytrove\\profile.xml";

class PlanStoreTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the X's of tmpl in place, and root_ copies the result before tmpl goes out of
  // scope. Device paths such as kFile then resolve under that root.
  void SetUp() override {
    char tmpl[] = "/tmp/bytrove-plans-XXXXXX";
    root_ = mkdtemp(tmpl);
    plat::SetDeviceRootForTest(root_);
    plat::CreateDirectory(u"\\Program Files");
    plat::CreateDirectory(u"\\Program Files\\Bytrove");
  }
  // The device root is reset before the tree is removed.
  void TearDown() override {
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }

  // Gives "<missing>" when the file cannot be opened, so a comparison with a document fails and
  // shows readable text. It reads Length bytes, then trims the string to what Read returned.
  static std::string ReadFile() {
    auto f = plat::File::Open(kFile, "rb");
    if (!f) return "<missing>";
    std::string s(static_cast<std::size_t>(f->Length()), '\0');
    s.resize(f->Read(s.data(), s.size()));
    return s;
  }
  // The ASSERT_TRUE only returns from this helper; the calling test carries on.
  static void WriteFile(const std::string& text) {
    auto f = plat::File::Open(kFile, "wb");
    ASSERT_TRUE(f);
    f->Write(text.data(), text.size());
  }

  std::string root_;
};

// Connection slots are filled from 0 in the given order. FreeOnline, OverOnline, OverOnlineCost,
// AlermFlow and AlermOnline keep their defaults, which Profile writes as 0.
TariffPlan Plan(std::u16string_view name, std::initializer_list<std::u16string_view> connections = {}) {
  TariffPlan p;
  SetPlanText(p.name, name);
  int slot = 0;
  for (auto c : connections) SetPlanText(p.Connection[slot++], c);
  p.FreeFlow = 30;
  p.FreeFlowR = kUnitMB;
  p.FreeOnlineR = kUnitHour;
  p.FreeMoney = 5;
  p.FreeMoneyR = kUnitYuan;
  p.CountDay = 1;
  p.OverBy = 1;
  p.OverFlow = 1;
  p.OverFlowR = kUnitKB;
  p.OverFlowCost = 1;
  p.OverFlowCostR = kUnitFen;
  p.OverOnlineR = kUnitMinute;
  p.OverOnlineCostR = kUnitFen;
  return p;
}

// Every element ends with CRLF. The connection elements, each carrying its own CRLF, go between
// FreeMoneyR and CountDay. countDay defaults to 1, as in Plan.
std::string Profile(int id, const std::string& name, const std::string& connections, int countDay = 1) {
  return "<profile>\r\n<id>" + std::to_string(id) + "</id>\r\n<name>" + name +
         "</name>\r\n<FreeFlow>30</FreeFlow>\r\n<FreeFlowR>259</FreeFlowR>\r\n"
         "<FreeOnline>0</FreeOnline>\r\n<FreeOnlineR>515</FreeOnlineR>\r\n<FreeMoney>5</FreeMoney>\r\n"
         "<FreeMoneyR>1028</FreeMoneyR>\r\n" +
         connections + "<CountDay>" + std::to_string(countDay) +
         "</CountDay>\r\n<OverBy>1</OverBy>\r\n<OverFlow>1</OverFlow>\r\n"
         "<OverFlowR>258</OverFlowR>\r\n<OverFlowCost>1</OverFlowCost>\r\n<OverFlowCostR>1026</OverFlowCostR>\r\n"
         "<OverOnline>0</OverOnline>\r\n<OverOnlineR>514</OverOnlineR>\r\n<OverOnlineCost>0</OverOnlineCost>\r\n"
         "<OverOnlineCostR>1026</OverOnlineCostR>\r\n<AlermFlow>0</AlermFlow>\r\n<AlermOnline>0</AlermOnline>\r\n"
         "</profile>";
}

// Callers join several profiles with "\r\n" themselves. With no profiles the result is
// "<profiles>\r\n<count>0</count>\r\n<default>0</default>\r\n</profiles>".
std::string Document(int count, const std::string& profiles) {
  return "<profiles>\r\n<count>" + std::to_string(count) + "</count>\r\n<default>0</default>" +
         (profiles.empty() ? "" : "\r\n" + profiles) + "\r\n</profiles>";
}

// Opening with no file writes the empty document at once.
TEST_F(PlanStoreTest, StartingWithoutAFileCreatesAnEmptyOne) {
  PlanStore store;
  store.Open(kDir);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.DefaultId(), 0u);
  EXPECT_EQ(ReadFile(), Document(0, ""));
}

TEST_F(PlanStoreTest, FileAfterAddUpdateAndDelete) {
  PlanStore store;
  store.Open(kDir);
  // Add gives 1 on success and 0 on refusal. The two plans get ids 1 and 2, and "&" is written as
  // &amp;.
  ASSERT_EQ(store.Add(Plan(u"GPRS套餐", {u"CMNET", u"CMWAP", u"WiFi"})), 1);
  ASSERT_EQ(store.Add(Plan(u"Night & Day")), 1);
  const std::string three =
      "<Connection>CMNET</Connection>\r\n<Connection>CMWAP</Connection>\r\n<Connection>WiFi</Connection>\r\n";
  EXPECT_EQ(ReadFile(), Document(2, Profile(1, "GPRS套餐", three) + "\r\n" + Profile(2, "Night &amp; Day", "")));

  TariffPlan changed = Plan(u"GPRS套餐", {u"CMWAP"});
  changed.CountDay = 15;
  changed.id = 99;  // ignored: an update keeps the id
  // Update takes an index. The plan at index 0 keeps id 1 even though changed.id is 99.
  ASSERT_EQ(store.Update(0, changed), 1);
  EXPECT_EQ(store.GetByIndex(0).id, 1u);
  const std::string updated =
      Document(2, Profile(1, "GPRS套餐", "<Connection>CMWAP</Connection>\r\n", 15) + "\r\n" +
                      Profile(2, "Night &amp; Day", ""));
  EXPECT_EQ(ReadFile(), updated);

  // Deleting index 1 removes its profile from the file and rewrites count as 1.
  ASSERT_EQ(store.Delete(1), 1);
  EXPECT_EQ(ReadFile(), Document(1, Profile(1, "GPRS套餐", "<Connection>CMWAP</Connection>\r\n", 15)));

  // A second store shows the round trip: unused connection slots read back as empty text.
  PlanStore again;
  again.Open(kDir);
  ASSERT_EQ(again.Count(), 1);
  EXPECT_EQ(again.GetByIndex(0).CountDay, 15);
  EXPECT_EQ(PlanText(again.GetByIndex(0).Connection[0]), u"CMWAP");
  EXPECT_EQ(PlanText(again.GetByIndex(0).Connection[1]), u"");
}

// A new id is the largest present id plus 1. After id 3 is deleted the largest is 2, so d gets 3.
// After id 1 is deleted the largest is still 3, so e gets 4.
TEST_F(PlanStoreTest, IdsAreLargestPlusOne) {
  PlanStore store;
  store.Open(kDir);
  for (auto n : {u"a", u"b", u"c"}) ASSERT_EQ(store.Add(Plan(n)), 1);
  EXPECT_EQ(store.GetByIndex(0).id, 1u);
  EXPECT_EQ(store.GetByIndex(2).id, 3u);
  ASSERT_EQ(store.Delete(2), 1);  // the largest id goes and comes back
  ASSERT_EQ(store.Add(Plan(u"d")), 1);
  EXPECT_EQ(store.GetByName(u"d").id, 3u);
  ASSERT_EQ(store.Delete(0), 1);  // a gap below the largest is not reused
  ASSERT_EQ(store.Add(Plan(u"e")), 1);
  EXPECT_EQ(store.GetByName(u"e").id, 4u);
}

// Names are compared exactly and an empty name is refused. With two plans, index 2 is out of range
// for both Update and Delete. GetByName with no exact match, and GetByIndex out of range, both
// give a plan with empty name and id 0. FindLastNoCase gives 1, the index of the last match that
// ignores case.
TEST_F(PlanStoreTest, NamesAreUniqueExactly) {
  PlanStore store;
  store.Open(kDir);
  ASSERT_EQ(store.Add(Plan(u"Plan")), 1);
  EXPECT_EQ(store.Add(Plan(u"Plan")), 0);
  EXPECT_EQ(store.Add(Plan(u"")), 0);
  EXPECT_EQ(store.Add(Plan(u"plan")), 1);  // differs only in letter case
  EXPECT_EQ(store.Count(), 2);
  EXPECT_EQ(store.Update(0, Plan(u"Plan")), 1);  // its own name
  EXPECT_EQ(store.Update(0, Plan(u"plan")), 0);  // the other's
  EXPECT_EQ(store.Update(0, Plan(u"")), 0);
  EXPECT_EQ(store.Update(2, Plan(u"x")), 0);
  EXPECT_EQ(store.Delete(2), 0);
  EXPECT_EQ(PlanText(store.GetByName(u"PLAN").name), u"");
  EXPECT_EQ(store.FindLastNoCase(u"PLAN"), 1);
  EXPECT_EQ(store.GetByIndex(store.Count()).id, 0u);
  EXPECT_EQ(PlanText(store.GetByIndex(-1).name), u"");
}

// Deleting "plan" must not remove the element of "Plan", which comes first
// and matches when letter case is ignored.
TEST_F(PlanStoreTest, DeleteRemovesTheElementWithTheExactName) {
  PlanStore store;
  store.Open(kDir);
  ASSERT_EQ(store.Add(Plan(u"Plan")), 1);
  ASSERT_EQ(store.Add(Plan(u"plan")), 1);
  ASSERT_EQ(store.Delete(1), 1);
  PlanStore again;
  again.Open(kDir);
  ASSERT_EQ(again.Count(), 1);
  EXPECT_EQ(PlanText(again.GetByIndex(0).name), u"Plan");
}

TEST_F(PlanStoreTest, DeleteFailsAndKeepsThePlanWhenTheFileCannotBeRead) {
  PlanStore store;
  store.Open(kDir);
  ASSERT_EQ(store.Add(Plan(u"a")), 1);
  // With the file removed behind the store, Delete, Add and Update each give 0 and the list stays
  // as it was.
  ASSERT_TRUE(plat::DeleteFile(kFile));
  EXPECT_EQ(store.Delete(0), 0);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Add(Plan(u"b")), 0);
  EXPECT_EQ(store.Update(0, Plan(u"c")), 0);
  EXPECT_EQ(PlanText(store.GetByIndex(0).name), u"a");
}

// While the limit holds, no file can grow beyond a few bytes: every save
// fails after the file has been read.
class FileSizeLimit {
 public:
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the test.
  // Only the soft limit drops to 16 bytes. The destructor restores the limit, then the handler.
  FileSizeLimit() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved_;
    tight.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &tight);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

// With the cap in place each change fails. Afterwards the list, the settlement day taken from plan
// a, and the file all match their state before the cap. The folder holds only profile.xml.
TEST_F(PlanStoreTest, AFailedSaveFailsTheChangeAndKeepsTheList) {
  PlanStore store;
  store.Open(kDir);
  ASSERT_EQ(store.Add(Plan(u"a", {u"CMNET"})), 1);
  ASSERT_EQ(store.Add(Plan(u"b")), 1);
  const std::string before = ReadFile();
  {
    FileSizeLimit limit;
    EXPECT_EQ(store.Delete(0), 0);
    EXPECT_EQ(store.Add(Plan(u"c")), 0);
    EXPECT_EQ(store.Update(1, Plan(u"d")), 0);
  }
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(PlanText(store.GetByIndex(0).name), u"a");
  EXPECT_EQ(PlanText(store.GetByIndex(1).name), u"b");
  EXPECT_EQ(store.SettlementDayOf(u"CMNET"), 1);
  EXPECT_EQ(ReadFile(), before) << "the file keeps every plan";
  std::vector<plat::FindEntry> entries;
  ASSERT_TRUE(plat::FindFiles(kDir, u"*", entries));
  EXPECT_EQ(entries.size(), 1u) << "no temporary left beside it";
}

// The visit stops at the first name that matches ignoring case; a profile
// without a name met before it fails the delete.
TEST_F(PlanStoreTest, DeleteAndProfilesWithoutAName) {
  // The store holds "x", while the file written behind its back holds "X". Delete(0) looks for "x"
  // ignoring case. In the first row the nameless profile comes before X, so the delete gives 0 and
  // the plan stays. In the second row X matches first and is removed, the nameless profile stays,
  // and count becomes 1.
  const std::string nameless = "<profile><id>9</id></profile>";
  const struct {
    const char* what;
    std::string profiles;
    int result;
    const char* fileAfter;
  } table[] = {
      {"nameless first", nameless + Profile(1, "X", ""), 0, nullptr},
      {"nameless after a match", Profile(1, "X", "") + nameless, 1, "<profile><id>9</id></profile>"},
  };
  for (const auto& c : table) {
    PlanStore store;
    store.Open(kDir);
    ASSERT_EQ(store.Add(Plan(u"x")), 1);
    WriteFile("<profiles><count>2</count><default>0</default>" + c.profiles + "</profiles>");
    EXPECT_EQ(store.Delete(0), c.result) << c.what;
    EXPECT_EQ(store.Count(), 1 - c.result) << c.what;
    if (c.fileAfter) {
      std::string compact = ReadFile();
      // Line breaks are stripped so the check ignores where the store puts them.
      std::erase(compact, '\r');
      std::erase(compact, '\n');
      EXPECT_EQ(compact, std::string("<profiles><count>1</count><default>0</default>") + c.fileAfter +
                             "</profiles>")
          << c.what;
    }
    // Removing the file lets the next row's Open start from no file.
    ASSERT_TRUE(plat::DeleteFile(kFile));
  }
}

// The file knows only a. Deleting b, index 1, still gives 1 and drops b from the list, and the
// file is left as written.
TEST_F(PlanStoreTest, DeleteOfAPlanMissingFromTheFileStillRemovesIt) {
  PlanStore store;
  store.Open(kDir);
  ASSERT_EQ(store.Add(Plan(u"a")), 1);
  ASSERT_EQ(store.Add(Plan(u"b")), 1);
  WriteFile(Document(1, Profile(1, "a", "")));
  ASSERT_EQ(store.Delete(1), 1);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_EQ(ReadFile(), Document(1, Profile(1, "a", "")));
}

TEST_F(PlanStoreTest, LoadReadsTenConnectionsAndZeroForMissingValues) {
  std::string connections;
  // Eleven connections, c0 to c10, are written, but only ten slots are loaded.
  for (int i = 0; i < 11; ++i) connections += "<Connection>c" + std::to_string(i) + "</Connection>\r\n";
  WriteFile("<profiles><count>2</count><default>7</default>" + Profile(4, "full", connections, 9) +
            "<profile><id>8</id><name>sparse</name><CountDay>3</CountDay></profile></profiles>");
  PlanStore store;
  store.Open(kDir);
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(store.DefaultId(), 7u);
  const TariffPlan full = store.GetByIndex(0);
  EXPECT_EQ(full.id, 4u);
  EXPECT_EQ(full.CountDay, 9);
  EXPECT_EQ(PlanText(full.Connection[9]), u"c9");
  EXPECT_EQ(full.OverFlowCostR, kUnitFen);
  const TariffPlan sparse = store.GetByIndex(1);
  EXPECT_EQ(sparse.id, 8u);
  EXPECT_EQ(sparse.FreeFlow, 0);
  EXPECT_EQ(sparse.CountDay, 3);
  // The lookup ignores case: "C3" finds c3 in plan full, whose CountDay is 9. The unloaded c10
  // gives 1.
  EXPECT_EQ(store.SettlementDayOf(u"C3"), 9);
  EXPECT_EQ(store.SettlementDayOf(u"c10"), 1);  // the eleventh was not loaded

  // Updating the sparse plan fills in the missing values in file order.
  ASSERT_EQ(store.Update(1, Plan(u"sparse", {u"x"})), 1);
  PlanStore again;
  again.Open(kDir);
  EXPECT_EQ(again.GetByIndex(1).FreeFlowR, kUnitMB);
  EXPECT_EQ(again.GetByIndex(1).CountDay, 1);
  EXPECT_EQ(PlanText(again.GetByIndex(1).Connection[0]), u"x");
  std::string compact = ReadFile();
  std::erase(compact, '\r');
  std::erase(compact, '\n');
  EXPECT_NE(compact.find("<id>8</id><name>sparse</name><FreeFlow>30</FreeFlow>"), std::string::npos);
  EXPECT_NE(compact.find("<FreeMoneyR>1028</FreeMoneyR><Connection>x</Connection><CountDay>1</CountDay>"),
            std::string::npos);
}

// Each kind of damage: the plans start empty, the file is replaced, and
// its bytes are kept aside beside it and named for the start-up message.
TEST_F(PlanStoreTest, ADamagedFileIsKeptAsideBeforeItIsReplaced) {
  // Each case is a different kind of damage, and each must lead to an empty store, a fresh file
  // and one note.
  const std::string whole = Document(1, Profile(1, "Plan", "<Connection>CMNET</Connection>\r\n"));
  const struct {
    const char* kind;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe", 12)},
      {"truncated", whole.substr(0, whole.size() / 2)},
      {"wrong encoding", "<profiles><count>1</count><profile><name>\xd6\xd0\xce\xc4</name></profile></profiles>"},
      {"foreign root", "<setup><count>1</count></setup>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Earlier notes are drained first. The folder is also rebuilt, so a copy kept by an earlier
    // case cannot be counted.
    TakeDamagedFileNotes();
    std::filesystem::remove_all(root_ + "/Program Files/Bytrove");
    plat::CreateDirectory(kDir);
    WriteFile(c.bytes);
    PlanStore store;
    store.Open(kDir);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(ReadFile(), Document(0, ""));
    std::vector<DamagedFileNote> notes = TakeDamagedFileNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].path, kFile);
    // The kept copy's path is kFile followed by ".damaged-" and some suffix.
    ASSERT_EQ(notes[0].copy.rfind(std::u16string(kFile) + u".damaged-", 0), 0u);
    auto copy = plat::File::Open(notes[0].copy, "rb");
    ASSERT_TRUE(copy);
    // Only as many bytes as the damaged file had are read back. The empty case reads nothing.
    std::string kept(c.bytes.size(), '\0');
    kept.resize(copy->Read(kept.data(), kept.size()));
    EXPECT_EQ(kept, c.bytes) << "every byte of the damaged file is kept";
  }
}

// A root that reads whole is no damage, even with a stray byte after it.
TEST_F(PlanStoreTest, AStrayByteAfterTheRootIsNoDamage) {
  const std::string whole = Document(1, Profile(1, "Plan", ""));
  // Bytes after a complete root are ignored: the plan loads and no note is made.
  for (const std::string& tail : {std::string(1, '\0'), std::string("x"), std::string("\r\n\0\r\n")}) {
    TakeDamagedFileNotes();
    WriteFile(whole + tail);
    PlanStore store;
    store.Open(kDir);
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(PlanText(store.GetByIndex(0).name), u"Plan");
    EXPECT_TRUE(TakeDamagedFileNotes().empty());
  }
}

TEST_F(PlanStoreTest, LongNameSurvivesCopyUpdateAndReload) {
  // 200 characters must come through Update and a reload whole. SettlementDayOf then matches
  // "cmnet" to "CMNET" ignoring case.
  const std::u16string name(200, u'名');
  PlanStore store;
  store.Open(kDir);
  ASSERT_EQ(store.Add(Plan(u"short")), 1);
  ASSERT_EQ(store.Update(0, Plan(name, {u"CMNET"})), 1);
  EXPECT_EQ(PlanText(store.GetByIndex(0).name), name);
  PlanStore again;
  again.Open(kDir);
  EXPECT_EQ(PlanText(again.GetByName(name).name), name);
  EXPECT_EQ(again.SettlementDayOf(u"cmnet"), 1);
}

}  // namespace
