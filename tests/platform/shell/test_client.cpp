// Shell client calls that need no display: shortcuts and shell-execute.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/DeviceFs.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/Shortcut.h"

using namespace plat;

namespace {

class Client : public ::testing::Test {
 protected:
  // Each test gets its own device root holding the StartUp folder that the shortcut tests write
  // into.
  void SetUp() override {
    char tmpl[] = "/tmp/bytrove-shell-client-XXXXXX";
    root_ = mkdtemp(tmpl);
    SetDeviceRootForTest(root_);
    CreateDirectory(u"\\Windows");
    CreateDirectory(u"\\Windows\\StartUp");
  }
  void TearDown() override {
    SetDeviceRootForTest("");
    SetShellExecuteHookForTest(nullptr);
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  // Reads a device file by its host path under the root; a missing file gives an empty string.
  std::string HostText(const std::string& rel) {
    std::ifstream in(root_ + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root_;
};

TEST_F(Client, ShortcutIsLengthHashTargetInTheAnsiCodePage) {
  std::u16string target = u"\"\\Program Files\\Bytrove\\Bytrove\" -minize";
  ASSERT_TRUE(ShCreateShortcut(u"\\Windows\\StartUp\\Bytrove.lnk", target));
  // 40 is the number of characters in the target, followed by '#' and the target itself.
  EXPECT_EQ(HostText("/Windows/StartUp/Bytrove.lnk"), "40#\"\\Program Files\\Bytrove\\Bytrove\" -minize");
  std::u16string back;
  ASSERT_TRUE(ShReadShortcut(u"\\Windows\\StartUp\\Bytrove.lnk", back));
  EXPECT_EQ(back, target);

  // Characters, not bytes, are counted; GBK holds the Chinese name.
  ASSERT_TRUE(ShCreateShortcut(u"\\Windows\\StartUp\\cn.lnk", u"\\程序\\流量"));
  ASSERT_TRUE(ShReadShortcut(u"\\Windows\\StartUp\\cn.lnk", back));
  EXPECT_EQ(back, u"\\程序\\流量");
  // The target has six characters, two backslashes and four Chinese ones, so the count is 6 even
  // though its encoded bytes are more.
  EXPECT_EQ(HostText("/Windows/StartUp/cn.lnk").substr(0, 2), "6#");

  // A shortcut that would start something else is refused, not written.
  EXPECT_FALSE(ShCreateShortcut(u"\\Windows\\StartUp\\bad.lnk", u"\\x\\\U0001F600"));
  EXPECT_FALSE(FileExists(u"\\Windows\\StartUp\\bad.lnk"));
  EXPECT_FALSE(ShCreateShortcut(u"\\Windows\\StartUp\\empty.lnk", u""));
  EXPECT_FALSE(ShCreateShortcut(u"\\NoFolder\\x.lnk", u"\\a"));
}

TEST(ShortcutText, ParsesOnlyWhatTheCountCovers) {
  struct Case {
    std::u16string text;
    bool ok;
    std::u16string target;
  } cases[] = {
      {u"4#\\a\\b", true, u"\\a\\b"},
      {u"4#\\a\\b\r\n", true, u"\\a\\b"},  // a trailing line break is not part of it
      {u"2#\\a\\b", true, u"\\a"},
      {u"9#\\a\\b", false, u""},  // the count runs past the text
      {u"#\\a", false, u""},
      {u"x4#\\a\\b", false, u""},
      {u"4\\a\\b", false, u""},
      {u"0#", false, u""},
      {u"99999999999999999999#a", false, u""},
  };
  // The count must be a positive number of characters followed by '#'. Text after the counted part
  // is ignored ("2#\a\b" gives "\a"). A count past the end, missing digits, a leading non-digit, a
  // missing '#', zero, and a count too big for an integer all fail.
  for (const Case& c : cases) {
    std::u16string target;
    // The message narrows each char16_t to char, which is enough for these ASCII-only cases.
    EXPECT_EQ(ParseShortcutText(c.text, target), c.ok) << std::string(c.text.begin(), c.text.end());
    if (c.ok) {
      EXPECT_EQ(target, c.target);
    }
  }
}

// Holds the argv of the last start the hook intercepted; Record stands in for starting a process
// and reports success.
std::vector<std::string> g_started;
bool Record(const std::vector<std::string>& argv) {
  g_started = argv;
  return true;
}

TEST_F(Client, ShellExecuteStartsDeviceProgramsAndLinks) {
  SetShellExecuteHookForTest(Record);
  CreateDirectory(u"\\Program Files");
  std::string prog = root_ + "/Program Files/tool";
  std::ofstream(prog) << "#!/bin/sh\n";
  chmod(prog.c_str(), 0755);

  // The device path is matched to the host file regardless of case, and the arguments are split on
  // spaces, with quotes keeping "two words" together.
  ASSERT_TRUE(ShellExecuteEx(u"\\program files\\TOOL", u"-minize \"two words\""));
  EXPECT_EQ(g_started, (std::vector<std::string>{prog, "-minize", "two words"}));

  setenv("BYTROVE_BROWSER", "my-browser", 1);
  // The URL scheme is recognised in any case, and the whole URL goes to the program named by
  // BYTROVE_BROWSER.
  ASSERT_TRUE(ShellExecuteEx(u"HTTP://example.invalid/a?b", u""));
  EXPECT_EQ(g_started, (std::vector<std::string>{"my-browser", "HTTP://example.invalid/a?b"}));
  unsetenv("BYTROVE_BROWSER");

  g_started.clear();
  EXPECT_FALSE(ShellExecuteEx(u"\\Program Files\\missing", u""));
  // A missing program and a path climbing above the root both fail before the hook runs, so
  // nothing is recorded.
  EXPECT_FALSE(ShellExecuteEx(u"\\..\\etc\\passwd", u""));
  EXPECT_TRUE(g_started.empty());
}

TEST_F(Client, ShellExecuteHandsMailAddressesToTheMailProgram) {
  SetShellExecuteHookForTest(Record);
  const std::string bin = root_ + "/bin";
  mkdir(bin.c_str(), 0755);
  auto install = [&](const char* name) {
    std::string path = bin + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n";
    chmod(path.c_str(), 0755);
  };
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  unsetenv("BYTROVE_MAIL");
  // PATH holds only bin, so the scripts installed there are the only programs that can be found.
  setenv("PATH", bin.c_str(), 1);
  struct Case {
    std::vector<const char*> installed;
    const char* mailEnv;
    std::vector<std::string> want;  // empty: a clean failure, nothing started
  } cases[] = {
      {{}, nullptr, {}},
      {{"xdg-open"}, nullptr, {"xdg-open", "mailto:support@bytrove.example"}},
      {{"xdg-open", "xdg-email"}, nullptr, {"xdg-email", "mailto:support@bytrove.example"}},
      {{"xdg-open", "xdg-email"}, "my-mail", {"my-mail", "mailto:support@bytrove.example"}},
  };
  // Installs add up from case to case: with nothing installed the call fails, xdg-open is used
  // alone, xdg-email wins once present, and BYTROVE_MAIL overrides both. The "MailTo:" scheme is
  // passed on as "mailto:".
  for (const Case& c : cases) {
    for (const char* name : c.installed) install(name);
    if (c.mailEnv) setenv("BYTROVE_MAIL", c.mailEnv, 1);
    g_started.clear();
    EXPECT_EQ(ShellExecuteEx(u"MailTo:support@bytrove.example", u""), !c.want.empty());
    EXPECT_EQ(g_started, c.want);
  }
  unsetenv("BYTROVE_MAIL");
  g_started.clear();
  EXPECT_FALSE(ShellExecuteEx(u"mailto:", u"")) << "no address";
  EXPECT_TRUE(g_started.empty());
  setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(Client, ShellExecuteReallyStartsAProgram) {
  std::string prog = root_ + "/Windows/touch-it";
  // The script writes its first argument to root/started; no hook is set, so a real process runs.
  std::ofstream(prog) << "#!/bin/sh\necho \"$1\" > \"" << root_ << "/started\"\n";
  chmod(prog.c_str(), 0755);
  ASSERT_TRUE(ShellExecuteEx(u"\\Windows\\touch-it", u"yes"));
  // Polls at most 200 times every 10 ms, about two seconds, for the program to write its file.
  for (int i = 0; i < 200 && HostText("/started").empty(); ++i) usleep(10000);
  EXPECT_EQ(HostText("/started"), "yes\n");
}

}  // namespace
