// Files written whole: the old file survives every failed save, and a
// damaged file is moved aside, never overwritten.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/DeviceFs.h"
#include "platform/fs/SafeSave.h"
#include "tests/platform/fs/SaveLimits.h"
#include "tests/support/Require.h"

namespace {

// Same root setup as the device filesystem tests, plus Names to prove no temporary file is left
// behind.
class SafeSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bytrove-save-XXXXXX";
    root_ = ::mkdtemp(pattern);
    plat::SetDeviceRootForTest(root_);
  }
  void TearDown() override {
    plat::SetDeviceRootForTest("");
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  void HostWrite(const std::string& rel, const std::string& content) {
    std::ofstream(root_ + "/" + rel, std::ios::binary) << content;
  }
  std::string HostRead(const std::string& rel) {
    std::ifstream in(root_ + "/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Lists the folder's entries without "." and "..", sorted; a folder that cannot be opened gives
  // an empty list.
  std::vector<std::string> Names(const std::string& folder = "") {
    std::vector<std::string> names;
    DIR* dir = ::opendir((root_ + "/" + folder).c_str());
    while (dirent* e = dir ? ::readdir(dir) : nullptr)
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    if (dir) ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string root_;
};

TEST_F(SafeSaveTest, ReplacesTheWholeFileAndKeepsItsMode) {
  HostWrite("a.xml", "a much longer old content");
  ::chmod((root_ + "/a.xml").c_str(), 0600);
  // "\\A.XML" resolves to the existing a.xml. The shorter new content must replace the file whole,
  // leaving no tail of the old text, and keep its 0600 mode.
  ASSERT_TRUE(plat::SaveFileWhole(u"\\A.XML", "new"));  // the existing name, found without case
  EXPECT_EQ(HostRead("a.xml"), "new");
  struct stat st;
  ASSERT_EQ(::stat((root_ + "/a.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Names(), std::vector<std::string>{"a.xml"}) << "no temporary left";
}

TEST_F(SafeSaveTest, AFailedWriteLeavesTheOldBytesAndNoTemporary) {
  const std::string old(200, 'o');
  HostWrite("s.xml", old);
  std::string big(64 * 1024, 'n');
  // The child may write at most 1024 bytes, so the 64 KiB save fails there. 0 means the save
  // reported the failure rather than crashing.
  EXPECT_EQ(savetest::SaveUnderSizeLimit(1024, [&] { return plat::SaveFileWhole(u"\\s.xml", big); }), 0);
  EXPECT_EQ(HostRead("s.xml"), old);
  // The failed save left no temporary next to the old file.
  EXPECT_EQ(Names(), std::vector<std::string>{"s.xml"});

  std::u16string error;
  // A missing folder fails and fills the error text.
  EXPECT_FALSE(plat::SaveFileWhole(u"\\no folder\\s.xml", "x", &error));
  EXPECT_FALSE(error.empty());
  ASSERT_EQ(::mkdir((root_ + "/dir.xml").c_str(), 0755), 0);
  EXPECT_FALSE(plat::SaveFileWhole(u"\\dir.xml", "x", &error)) << "a folder is never replaced";
}

// A tmpfs of a few pages fills up for real (root only).
TEST_F(SafeSaveTest, AFullDiskLeavesTheOldBytes) {
  // Skipped unless running as root, which mounting needs.
  BYTROVE_REQUIRE(::geteuid() == 0, "mounting a small tmpfs needs root");
  const std::string disk = root_ + "/disk";
  ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "this machine refuses a tmpfs mount: " << std::strerror(errno);
  HostWrite("disk/s.xml", "old settings");
  // The 16 KiB tmpfs cannot hold 64 KiB, so the write hits a really full disk.
  EXPECT_FALSE(plat::SaveFileWhole(u"\\disk\\s.xml", std::string(64 * 1024, 'n')));
  EXPECT_EQ(HostRead("disk/s.xml"), "old settings");
  EXPECT_EQ(Names("disk"), std::vector<std::string>{"s.xml"});
  ::umount(disk.c_str());
}

TEST_F(SafeSaveTest, AFinishedDownloadReplacesItsTargetWholeOrNotAtAll) {
  HostWrite("list.xml", "old list");
  HostWrite("list.xml.tmp", "new list");
  // The source replaces the target and is itself gone, leaving one name.
  ASSERT_TRUE(plat::MoveFileWhole(u"\\list.xml.tmp", u"\\list.xml"));
  EXPECT_EQ(HostRead("list.xml"), "new list");
  EXPECT_EQ(Names(), std::vector<std::string>{"list.xml"});
  // With no source left the move fails and the target is untouched.
  EXPECT_FALSE(plat::MoveFileWhole(u"\\list.xml.tmp", u"\\list.xml")) << "nothing downloaded";
  EXPECT_EQ(HostRead("list.xml"), "new list");
}

TEST_F(SafeSaveTest, DamagedFilesAreMovedAsideUnderNamesOfTheirOwn) {
  HostWrite("p.xml", "one");
  std::u16string first = plat::KeepFileAside(u"\\p.xml");
  ASSERT_FALSE(first.empty());
  // The new device path starts with the old name followed by ".damaged-".
  EXPECT_EQ(first.rfind(u"\\p.xml.damaged-", 0), 0u);
  HostWrite("p.xml", "two");
  std::u16string second = plat::KeepFileAside(u"\\p.xml");
  ASSERT_FALSE(second.empty());
  // A second damaged copy gets a different name, so the first is never overwritten; both stay, and
  // p.xml is gone.
  EXPECT_NE(first, second);
  EXPECT_FALSE(plat::FileExists(u"\\p.xml"));
  EXPECT_EQ(Names().size(), 2u);
  EXPECT_TRUE(plat::KeepFileAside(u"\\p.xml").empty()) << "nothing to move";
}

TEST_F(SafeSaveTest, TemporariesOfDeadWritersAreCleared) {
  // The child exits at once and is reaped, so its pid names a dead writer.
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string hive = root_ + "/registry.hive";
  HostWrite("registry.hive", "h");
  HostWrite("registry.hive.tmp-" + std::to_string(dead), "left by a killed writer");
  HostWrite("registry.hive.tmp-" + std::to_string(dead) + "-2", "left too");
  HostWrite("registry.hive.tmp-1", "pid 1 lives");
  HostWrite("registry.hive.tmp-" + std::to_string(::getpid()), "our own");
  HostWrite("registry.hive.tmp-x", "no pid");
  // Temporaries are named after the file plus ".tmp-" and a pid, optionally with a further suffix.
  // Only the dead pid's two are removed. Those of pid 1, of this process, and one without a
  // numeric pid are kept.
  EXPECT_EQ(plat::ClearStaleSaveTemps(hive), 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"registry.hive", "registry.hive.tmp-1",
                                                "registry.hive.tmp-" + std::to_string(::getpid()),
                                                "registry.hive.tmp-x"}));
}

}  // namespace
