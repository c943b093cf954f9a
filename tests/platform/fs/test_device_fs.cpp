/*
 * Tests the device filesystem that maps backslash device paths into a host folder. Each test
 * points the layer at a fresh temporary root with SetDeviceRootForTest, acts through the device
 * calls, and checks the result by reading and writing host files directly. The tests cover paths
 * that would leave the root, lookup that ignores letter case but prefers an exact name,
 * stdio-style open modes, rename, copy, folders and find, ResolvedPath looking its file up again
 * on each use, and a root taken from the environment.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/fs/DeviceFs.h"

namespace {

// Each test gets an empty device root of its own.
class DeviceFsTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX of pattern in place and returns it; the root is set before any
  // device call resolves a path.
  void SetUp() override {
    char pattern[] = "/tmp/bytrove-fs-XXXXXX";
    root_ = ::mkdtemp(pattern);
    plat::SetDeviceRootForTest(root_);
  }
  // The root is unset before the folder is removed, so nothing resolves into a deleted directory.
  void TearDown() override {
    plat::SetDeviceRootForTest("");
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  // Bypasses the device layer; creates or truncates the file, and its parent folder must already
  // exist.
  void HostWrite(const std::string& rel, const std::string& content) {
    std::ofstream(root_ + "/" + rel, std::ios::binary) << content;
  }
  // A missing file reads as an empty string, because the failed stream yields no characters.
  std::string HostRead(const std::string& rel) {
    std::ifstream in(root_ + "/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root_;
};

TEST_F(DeviceFsTest, PathsThatLeaveTheRootAreRefused) {
  std::string host;
  // Refused: climbing above the root, a "." component, a path without a leading backslash, the
  // empty path, and forward-slash forms of the same escapes.
  for (std::u16string_view bad : {u"\\..\\..", u"\\..", u"\\a\\..\\..\\etc\\passwd", u"\\a\\.\\b",
                                  u"relative\\x", u"", u"/../x", u"\\a/../../x"}) {
    EXPECT_FALSE(plat::DeviceToHostPath(bad, host)) << std::string(bad.begin(), bad.end());
  }
  EXPECT_EQ(plat::File::Open(u"\\..\\..\\etc\\passwd", "rb"), nullptr);
  EXPECT_FALSE(plat::LastFileError().empty());
  EXPECT_FALSE(plat::CopyFile(u"\\x", u"\\..\\x", false));

  // "\\" maps to the root itself with no trailing slash. The next case shows a doubled backslash
  // and a trailing one both collapse.
  ASSERT_TRUE(plat::DeviceToHostPath(u"\\", host));
  EXPECT_EQ(host, root_);
  ASSERT_TRUE(plat::DeviceToHostPath(u"\\Program Files\\\\Bytrove\\", host));
  EXPECT_EQ(host, root_ + "/Program Files/Bytrove");
}

TEST_F(DeviceFsTest, LookupIgnoresCaseOnlyWhenTheExactNameIsAbsent) {
  ::mkdir((root_ + "/Windows").c_str(), 0755);
  HostWrite("Windows/Setup.XML", "one");
  std::string host;
  // Each missing exact component is matched ignoring case, so both folder and file resolve to the
  // names on disk.
  ASSERT_TRUE(plat::DeviceToHostPath(u"\\WINDOWS\\setup.xml", host));
  EXPECT_EQ(host, root_ + "/Windows/Setup.XML");
  EXPECT_TRUE(plat::FileExists(u"\\windows\\SETUP.xml"));
  EXPECT_EQ(plat::FileLength(u"\\windows\\setup.xml"), 3);

  // With an exact match present, the exact one wins.
  HostWrite("Windows/setup.xml", "two!");
  // With both spellings on disk, each exact name opens its own file: 4 bytes against 3.
  EXPECT_EQ(plat::FileLength(u"\\Windows\\setup.xml"), 4);
  EXPECT_EQ(plat::FileLength(u"\\Windows\\Setup.XML"), 3);

  // A missing component keeps the name as written, so files get created there.
  ASSERT_TRUE(plat::DeviceToHostPath(u"\\windows\\New\\File.txt", host));
  EXPECT_EQ(host, root_ + "/Windows/New/File.txt");
}

TEST_F(DeviceFsTest, ByteStreamModes) {
  // "w+b" creates or truncates and also allows reading. After 6 bytes, a seek to 2 leaves 4 to
  // read, ending at offset 6; buf is zeroed so STREQ sees a terminated string.
  auto f = plat::File::Open(u"\\data.bin", "w+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Write("abcdef", 6), 6u);
  EXPECT_TRUE(f->Seek(2, plat::File::Origin::Begin));
  char buf[8] = {};
  EXPECT_EQ(f->Read(buf, 8), 4u);
  EXPECT_STREQ(buf, "cdef");
  EXPECT_EQ(f->Tell(), 6);
  f.reset();

  f = plat::File::Open(u"\\DATA.BIN", "rb+");
  ASSERT_NE(f, nullptr);
  // Seeking -1 from the end lands on offset 5, so "Z" overwrites "f" and the length stays 6.
  EXPECT_TRUE(f->Seek(-1, plat::File::Origin::End));
  EXPECT_EQ(f->Write("Z", 1), 1u);
  EXPECT_EQ(f->Length(), 6);
  // Closed before HostRead so the write is on disk.
  f->Close();
  EXPECT_EQ(HostRead("data.bin"), "abcdeZ");

  f = plat::File::Open(u"\\data.bin", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Write("x", 1), 0u);  // read-only
  f.reset();

  // A missing file for reading, a missing parent folder for writing, and an unknown mode string
  // each give null.
  EXPECT_EQ(plat::File::Open(u"\\missing.bin", "rb"), nullptr);
  EXPECT_EQ(plat::File::Open(u"\\nofolder\\x.bin", "wb"), nullptr);
  EXPECT_EQ(plat::File::Open(u"\\data.bin", "q"), nullptr);

  // The count covers every attempt, failed ones too: one success and one miss add 2.
  std::uint64_t before = plat::FileOpenCount();
  plat::File::Open(u"\\data.bin", "rb");
  plat::File::Open(u"\\missing.bin", "rb");
  EXPECT_EQ(plat::FileOpenCount(), before + 2);
}

TEST_F(DeviceFsTest, RenameRefusesAnExistingTarget) {
  HostWrite("a.txt", "A");
  HostWrite("B.txt", "B");
  // The target exists as B.txt, so the move fails and neither file is touched.
  EXPECT_FALSE(plat::MoveFile(u"\\a.txt", u"\\b.TXT"));  // exists under another case
  EXPECT_EQ(HostRead("B.txt"), "B");
  EXPECT_EQ(HostRead("a.txt"), "A");
  EXPECT_TRUE(plat::MoveFile(u"\\A.TXT", u"\\c.txt"));
  EXPECT_EQ(HostRead("c.txt"), "A");
  EXPECT_FALSE(plat::FileExists(u"\\a.txt"));
  EXPECT_FALSE(plat::MoveFile(u"\\missing", u"\\d.txt"));
}

TEST_F(DeviceFsTest, CopyOverwritesOnlyWhenAsked) {
  HostWrite("src", "new");
  HostWrite("dst", "old");
  // A true third argument makes the copy fail when the target exists. With false, "DST" resolves
  // to dst and is overwritten.
  EXPECT_FALSE(plat::CopyFile(u"\\src", u"\\dst", true));
  EXPECT_EQ(HostRead("dst"), "old");
  EXPECT_TRUE(plat::CopyFile(u"\\src", u"\\DST", false));
  EXPECT_EQ(HostRead("dst"), "new");
  EXPECT_TRUE(plat::CopyFile(u"\\src", u"\\fresh", true));
  EXPECT_EQ(HostRead("fresh"), "new");
  // Onto itself: the file survives whole.
  EXPECT_TRUE(plat::CopyFile(u"\\src", u"\\SRC", false));
  EXPECT_EQ(HostRead("src"), "new");
  EXPECT_FALSE(plat::CopyFile(u"\\missing", u"\\x", false));
  EXPECT_FALSE(plat::FileExists(u"\\x"));
}

TEST_F(DeviceFsTest, FoldersAndFind) {
  EXPECT_TRUE(plat::CreateDirectory(u"\\My Documents"));
  // Creating an existing folder, under any case, is still success; a missing parent is failure.
  EXPECT_TRUE(plat::CreateDirectory(u"\\my documents"));  // exists already: still true
  EXPECT_FALSE(plat::CreateDirectory(u"\\no\\parent"));
  EXPECT_TRUE(plat::DirectoryExists(u"\\MY DOCUMENTS"));
  EXPECT_FALSE(plat::FileExists(u"\\My Documents"));

  HostWrite("My Documents/b.hst", "12345");
  HostWrite("My Documents/A.hst", "");
  HostWrite("My Documents/noext", "");
  ::mkdir((root_ + "/My Documents/sub").c_str(), 0755);

  std::vector<plat::FindEntry> found;
  // "*.*" matches all four entries, including the name without a dot and the subfolder, in the
  // order checked below.
  ASSERT_TRUE(plat::FindFiles(u"\\My Documents", u"*.*", found));
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].name, u"A.hst");
  EXPECT_EQ(found[1].name, u"b.hst");
  EXPECT_EQ(found[1].size, 5);
  EXPECT_EQ(found[2].name, u"noext");
  EXPECT_TRUE(found[3].isDirectory);

  // A trailing backslash on the folder is accepted and the pattern ignores case; "?" matches
  // exactly one character, which both "A.hst" and "b.hst" satisfy.
  ASSERT_TRUE(plat::FindFiles(u"\\my documents\\", u"*.HST", found));
  EXPECT_EQ(found.size(), 2u);
  ASSERT_TRUE(plat::FindFiles(u"\\My Documents", u"?.hst", found));
  EXPECT_EQ(found.size(), 2u);
  EXPECT_FALSE(plat::FindFiles(u"\\Nowhere", u"*.*", found));

  EXPECT_FALSE(plat::RemoveDirectory(u"\\My Documents"));  // not empty
  EXPECT_FALSE(plat::DeleteFile(u"\\My Documents\\sub"));   // a folder
  EXPECT_TRUE(plat::DeleteFile(u"\\My Documents\\B.HST"));
  EXPECT_FALSE(plat::DeleteFile(u"\\My Documents\\b.hst"));
  EXPECT_FALSE(plat::RemoveDirectory(u"\\"));
}

// A resolved path keeps finding its file when the host changes under it: a
// folder renamed to another letter case, a file that appears later, a new
// root; a creating open takes the spelling of an existing case twin.
TEST_F(DeviceFsTest, ResolvedPathFollowsTheHostFile) {
  auto content = [](const plat::ResolvedPath& path) {
    auto f = path.Open("rb");
    if (!f) return std::string("<none>");
    char buf[16] = {};
    return std::string(buf, f->Read(buf, sizeof buf));
  };
  ::mkdir((root_ + "/data").c_str(), 0755);
  HostWrite("data/LOG.BIN", "abc");
  // The path is looked up again on each use, which is why the rename, delete and re-creation below
  // are all followed.
  plat::ResolvedPath path(u"\\Data\\log.bin");
  EXPECT_EQ(content(path), "abc");
  EXPECT_EQ(path.Length(), 3);

  ::rename((root_ + "/data").c_str(), (root_ + "/DATA").c_str());
  EXPECT_EQ(content(path), "abc");
  EXPECT_EQ(path.Length(), 3);

  ::unlink((root_ + "/DATA/LOG.BIN").c_str());
  EXPECT_EQ(content(path), "<none>");
  // -1 means there is no file now.
  EXPECT_EQ(path.Length(), -1);
  HostWrite("DATA/Log.Bin", "later");
  EXPECT_EQ(path.Length(), 5);
  EXPECT_EQ(content(path), "later");

  // Resolved while missing, then a twin appears: "wb" writes the twin.
  plat::ResolvedPath fresh(u"\\data\\new.bin");
  EXPECT_EQ(content(fresh), "<none>");
  HostWrite("DATA/NEW.BIN", "old");
  {
    // The twin NEW.BIN created after resolving is the one opened. new.bin is never created, so
    // HostRead returns "".
    auto f = fresh.Open("wb");
    ASSERT_TRUE(f);
    f->Write("new", 3);
  }
  EXPECT_EQ(HostRead("DATA/NEW.BIN"), "new");
  EXPECT_EQ(HostRead("DATA/new.bin"), "");

  // A folder is no file; a path that leaves the root opens nothing.
  EXPECT_EQ(plat::ResolvedPath(u"\\data").Length(), -1);
  EXPECT_FALSE(plat::ResolvedPath(u"\\data").Open("rb"));
  EXPECT_FALSE(plat::ResolvedPath(u"\\..\\x").Open("rb"));

  // Another root: the same device path names that root's file.
  char pattern[] = "/tmp/bytrove-fs2-XXXXXX";
  // A second root holding data/log.bin; switching roots changes which file the same ResolvedPath
  // reads.
  std::string other = ::mkdtemp(pattern);
  ::mkdir((other + "/data").c_str(), 0755);
  std::ofstream(other + "/data/log.bin", std::ios::binary) << "second";
  plat::SetDeviceRootForTest(other);
  EXPECT_EQ(content(path), "second");
  plat::SetDeviceRootForTest(root_);
  EXPECT_EQ(content(path), "later");
  std::system(("rm -rf '" + other + "'").c_str());
}

// Does not use the fixture. With the variable set, DeviceRoot returns its value and creates the
// nested folders on first use.
TEST(DeviceRoot, ComesFromTheEnvironment) {
  char pattern[] = "/tmp/bytrove-env-XXXXXX";
  std::string dir = ::mkdtemp(pattern);
  ::setenv("BYTROVE_DEVICE_ROOT", (dir + "/nested/root").c_str(), 1);
  EXPECT_EQ(plat::DeviceRoot(), dir + "/nested/root");
  struct stat st;
  EXPECT_EQ(::stat((dir + "/nested/root").c_str(), &st), 0);  // created on first use
  ::unsetenv("BYTROVE_DEVICE_ROOT");
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
