/*
 * Runs the device command-line tool as a separate process and checks that its reg subcommands and
 * this process's registry API see the same data, in both directions. SetUp points the tool
 * (through the environment) and this process (through the test hooks) at one fresh temporary root.
 * TearDown undoes both before deleting that root. Run keeps only stdout and returns the exit code:
 * 0 for success, 1 for a missing key or value, 2 for a refused command line.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"
#include "tests/support/Require.h"

namespace {

using namespace plat;

// Runs bytrove-device on a private device root; the exit code and stdout.
class RegToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("BYTROVE_BUILD_DIR");
    tool_ = std::string(build ? build : ".") + "/platform/tools/bytrove-device";
    BYTROVE_REQUIRE(std::filesystem::exists(tool_), "no " << tool_);
    char pattern[] = "/tmp/bytrove-tool-XXXXXX";
    root_ = ::mkdtemp(pattern);
    ::setenv("BYTROVE_DEVICE_ROOT", root_.c_str(), 1);
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
  }
  void TearDown() override {
    // An empty root_ means SetUp stopped before making a directory, so there is nothing to undo.
    if (root_.empty()) return;
    ResetRegistryForTest();
    SetDeviceRootForTest("");
    ::unsetenv("BYTROVE_DEVICE_ROOT");
    std::filesystem::remove_all(root_);
  }
  int Run(const std::string& args, std::string* out = nullptr) {
    // The arguments are pasted into a shell command, which is why the tests single-quote paths
    // holding backslashes.
    FILE* pipe = ::popen((tool_ + " " + args + " 2>/dev/null").c_str(), "r");
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    int status = ::pclose(pipe);
    if (out) *out = text;
    // A tool ended by a signal yields -1, which no expectation matches.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string tool_, root_;
};

TEST_F(RegToolTest, WritesWhatTheProgramReadsAndBack) {
  EXPECT_EQ(Run("reg set 'HKLM\\Comm\\ConnMgr\\Destinations\\Internet' DestId string '{436EF144-B4FB}'"), 0);
  // The HKLM prefix is optional, so this path reaches the same key as the line before; 0x10 is
  // parsed as hex and read back as 16.
  EXPECT_EQ(Run("reg set 'Comm\\ConnMgr\\Destinations\\Internet' Order dword 0x10"), 0);
  RegKey k;
  ASSERT_EQ(k.Open(HKEY_LOCAL_MACHINE, u"comm\\connmgr\\destinations\\internet"), ERROR_SUCCESS);
  std::u16string text;
  EXPECT_EQ(RegQueryString(k.Get(), u"DestId", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, u"{436EF144-B4FB}");
  std::uint32_t order = 0;
  EXPECT_EQ(RegQueryDword(k.Get(), u"Order", &order), ERROR_SUCCESS);
  EXPECT_EQ(order, 16u);

  ASSERT_EQ(RegSetString(k.Get(), u"名称", u"互联网"), ERROR_SUCCESS);
  std::string out;
  EXPECT_EQ(Run("reg get 'Comm\\ConnMgr\\Destinations\\Internet' 名称", &out), 0);
  EXPECT_EQ(out, "互联网\n");
  EXPECT_EQ(Run("reg list 'Comm\\ConnMgr\\Destinations'", &out), 0);
  EXPECT_EQ(out, "[Internet]\n");

  // A value name deletes one value, matched regardless of case. Without one, the whole key is
  // deleted with its subtree, so listing it then returns 1.
  EXPECT_EQ(Run("reg delete 'Comm\\ConnMgr\\Destinations\\Internet' order"), 0);
  EXPECT_EQ(Run("reg delete Comm"), 0);
  EXPECT_EQ(Run("reg list Comm"), 1);
}

TEST_F(RegToolTest, RefusesBadCommandLinesWithoutTouchingTheRegistry) {
  for (const char* bad : {"reg set K V dword -1", "reg set K V dword 0x100000000", "reg set K V binary 0g",
                          "reg set K V float 1", "reg get K", "reg nothing", "nothing", ""}) {
    EXPECT_EQ(Run(bad), 2) << bad;
  }
  EXPECT_EQ(Run("reg get Missing V"), 1);
  HKEY k = 0;
  // The refused "reg set K ..." lines must not have created key K.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"K", &k), ERROR_FILE_NOT_FOUND);
  std::string help;
  EXPECT_EQ(Run("--help", &help), 0);
  for (const char* sub : {"reg list", "reg get", "reg set", "reg delete"}) EXPECT_NE(help.find(sub), std::string::npos);
}

}  // namespace
