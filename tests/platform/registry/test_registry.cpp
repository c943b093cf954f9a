/*
 * Tests the in-process registry kept under the device root: names that ignore case but keep their
 * first spelling, size and error rules of value queries, deletion of values and subtrees, and one
 * hive file shared by several processes. Each test gets a fresh temporary root and a reset
 * registry, so the first call loads or seeds the hive there. Spawn forks a child that drops its
 * inherited cache before running the body, and the child exits with 0 or 1. Reap reduces that to a
 * bool, so the parent learns only success and whatever the child wrote to the hive. Later tests
 * damage the hive, plant writers' temporaries and hold the lock file to check recovery and
 * time-outs.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"

namespace {

using namespace plat;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bytrove-reg-XXXXXX";
    root_ = ::mkdtemp(pattern);
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
  }
  void TearDown() override {
    ResetRegistryForTest();
    SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }
  // Returns the string, or the "<missing>" sentinel when the key does not open or the query fails,
  // so each expectation compares a single string.
  std::u16string String(std::u16string_view key, std::u16string_view value) {
    RegKey k;
    std::u16string text;
    if (k.Open(HKEY_LOCAL_MACHINE, key) != ERROR_SUCCESS || RegQueryString(k.Get(), value, &text) != ERROR_SUCCESS) {
      return u"<missing>";
    }
    return text;
  }
  // Runs `body` in a child process; true when it exited with 0.
  template <typename Body>
  static pid_t Spawn(Body body) {
    pid_t pid = ::fork();
    if (pid == 0) {
      // The fork copies the parent's cached tree; resetting it makes the child read the hive file,
      // as a newly started process would.
      ResetRegistryForTest();  // a fresh process has no cache
      ::_exit(body() ? 0 : 1);
    }
    return pid;
  }
  static bool Reap(pid_t pid) {
    int status = 0;
    // Only a normal exit with status 0 counts; a crash or a signal is a failure.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::string root_;
};

TEST_F(RegistryTest, FirstUseHoldsTheStartUpFolder) {
  // On first use a fresh root is seeded with this shell folder value, its directory and the Today
  // Items key.
  EXPECT_EQ(String(u"System\\Explorer\\Shell Folders", u"StartUp"), u"\\Windows\\StartUp");
  EXPECT_TRUE(DirectoryExists(u"\\Windows\\StartUp"));
  RegKey items;
  EXPECT_EQ(items.Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Today\\Items"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirSpelling) {
  RegKey k;
  bool created = false;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Providers\\{ABC}\\Connections\\GPRS", nullptr),
            ERROR_INVALID_PARAMETER);
  HKEY raw = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Providers\\{ABC}\\Connections\\GPRS", &raw, &created),
            ERROR_SUCCESS);
  EXPECT_TRUE(created);
  RegCloseKey(raw);
  // The same path in other case opens the existing key, so created comes back false.
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"COMM\\connmgr\\providers\\{abc}\\CONNECTIONS\\gprs", &raw, &created),
            ERROR_SUCCESS);
  EXPECT_FALSE(created);
  EXPECT_EQ(RegSetString(raw, u"DestId", u"{436EF144-B4FB-4863-A041-8F905A62C572}"), ERROR_SUCCESS);
  // DESTID names the existing DestId value, so this replaces its data; 193 and 195 check that the
  // name keeps its first spelling and the data is the new one.
  EXPECT_EQ(RegSetString(raw, u"DESTID", u"{new}"), ERROR_SUCCESS);  // same value
  RegCloseKey(raw);

  ASSERT_EQ(k.Open(HKEY_LOCAL_MACHINE, u"comm\\ConnMgr\\Providers\\{abc}\\Connections"), ERROR_SUCCESS);
  for (std::u16string name : {u"cmnet", u"Beta", u"alpha"}) {
    RegKey child;
    ASSERT_EQ(child.Create(k.Get(), name), ERROR_SUCCESS);
  }
  // values starts at 9 so that reading 0 proves the call wrote it.
  std::uint32_t subKeys = 0, values = 9;
  EXPECT_EQ(RegQueryInfoKey(k.Get(), &subKeys, &values), ERROR_SUCCESS);
  // Four subkeys: GPRS from the create above plus the three created in the loop.
  EXPECT_EQ(subKeys, 4u);
  EXPECT_EQ(values, 0u);
  std::u16string name, listed;
  for (std::uint32_t i = 0; RegEnumKeyEx(k.Get(), i, &name) == ERROR_SUCCESS; ++i) listed += name + u",";
  // Subkeys are listed in alphabetical order regardless of case; an ordinal comparison would put
  // Beta and GPRS before the lowercase names.
  EXPECT_EQ(listed, u"alpha,Beta,cmnet,GPRS,");
  EXPECT_EQ(RegEnumKeyEx(k.Get(), 4, &name), ERROR_NO_MORE_ITEMS);

  RegKey gprs;
  ASSERT_EQ(gprs.Open(k.Get(), u"gprs"), ERROR_SUCCESS);
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  ASSERT_EQ(RegEnumValue(gprs.Get(), 0, &name, &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(name, u"DestId");  // first spelling kept
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(String(u"Comm\\ConnMgr\\Providers\\{ABC}\\Connections\\GPRS", u"destid"), u"{new}");
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\Nothing", &raw), ERROR_FILE_NOT_FOUND);
  // A failed open sets the out handle to 0, not to a stale value.
  EXPECT_EQ(raw, 0u);
}

TEST_F(RegistryTest, QuerySizesCountTheTerminatorAndReportTheNeed) {
  RegKey k;
  ASSERT_EQ(k.Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Today\\Items\\Bytrove"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetString(k.Get(), u"DLL", u"\\windows\\Peekstrip.dll"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetDword(k.Get(), u"Enabled", 1), ERROR_SUCCESS);
  // The path has 22 characters; with the terminator that is 23 char16_t of 2 bytes each, 46 bytes.
  const std::uint32_t need = (22 + 1) * 2;

  std::uint32_t type = 0, size = 0;
  // A null data pointer asks for the type and size only.
  EXPECT_EQ(RegQueryValueEx(k.Get(), u"dll", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, need);
  EXPECT_EQ(type, REG_SZ);

  char16_t small[10];
  // The 0x55 fill shows whether a too-small query copied anything.
  std::memset(small, 0x55, sizeof small);
  size = sizeof small;
  // A 20-byte buffer is smaller than 46, so the call reports ERROR_MORE_DATA and the needed size
  // and leaves the buffer as it was.
  EXPECT_EQ(RegQueryValueEx(k.Get(), u"DLL", &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, need);
  EXPECT_EQ(small[0], 0x5555);  // nothing copied

  // Exactly 46 bytes fits, terminator included, which the std::u16string built from it relies on.
  char16_t exact[23];
  size = sizeof exact;
  EXPECT_EQ(RegQueryValueEx(k.Get(), u"DLL", &type, exact, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(exact), u"\\windows\\Peekstrip.dll");

  std::uint32_t enabled = 0;
  EXPECT_EQ(RegQueryDword(k.Get(), u"ENABLED", &enabled), ERROR_SUCCESS);
  EXPECT_EQ(enabled, 1u);
  // Asking for a DWORD from a string value is rejected as a type mismatch.
  EXPECT_EQ(RegQueryDword(k.Get(), u"DLL", &enabled), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueEx(k.Get(), u"Options", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

  // Strings written without their zero still come back terminated.
  const char16_t bare[] = {u'a', u'b'};
  ASSERT_EQ(RegSetValueEx(k.Get(), u"Bare", REG_SZ, bare, sizeof bare), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(k.Get(), u"Bare", &type, nullptr, &size), ERROR_SUCCESS);
  // Two characters stored without a zero are reported as (2 + 1) * 2 = 6 bytes, because the
  // terminator is added.
  EXPECT_EQ(size, 6u);
  // A DWORD needs 4 bytes, so 2 bytes are rejected.
  EXPECT_EQ(RegSetValueEx(k.Get(), u"Short", REG_DWORD, bare, 2), ERROR_INVALID_PARAMETER);

  // Binary data round-trips byte for byte, zeros included.
  const std::uint8_t blob[] = {0x00, 0xFF, 0x10, 0x00};
  ASSERT_EQ(RegSetValueEx(k.Get(), u"Blob", REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  std::uint8_t back[8] = {};
  size = sizeof back;
  EXPECT_EQ(RegQueryValueEx(k.Get(), u"blob", &type, back, &size), ERROR_SUCCESS);
  // The size reports the 4 stored bytes, not the 8-byte buffer.
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(std::memcmp(back, blob, 4), 0);
}

TEST_F(RegistryTest, DeletingValuesAndSubtrees) {
  RegKey a, deep;
  ASSERT_EQ(a.Create(HKEY_LOCAL_MACHINE, u"A"), ERROR_SUCCESS);
  // A multi-level path creates B, C and D in one call.
  ASSERT_EQ(deep.Create(a.Get(), u"B\\C\\D"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetDword(deep.Get(), u"x", 7), ERROR_SUCCESS);
  ASSERT_EQ(RegSetDword(a.Get(), u"keep", 1), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteValue(a.Get(), u"KEEP"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(a.Get(), u"keep"), ERROR_FILE_NOT_FOUND);
  // Deleting B also removes C and D and the value under D; the key need not be empty.
  EXPECT_EQ(RegDeleteKey(a.Get(), u"b"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(a.Get(), u"b"), ERROR_FILE_NOT_FOUND);
  // An empty subkey name is rejected rather than taken as the key itself.
  EXPECT_EQ(RegDeleteKey(a.Get(), u""), ERROR_INVALID_PARAMETER);

  // A handle whose key went away fails rather than writing into nowhere.
  std::uint32_t v = 0;
  // The handle to D stays open but its key is gone, so both reads and writes report
  // ERROR_KEY_DELETED.
  EXPECT_EQ(RegQueryDword(deep.Get(), u"x", &v), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetDword(deep.Get(), u"x", 8), ERROR_KEY_DELETED);
  HKEY gone = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"A\\B\\C", &gone), ERROR_FILE_NOT_FOUND);

  HKEY closed = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"A", &closed), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  // A closed handle is invalid for a second close and for any later use.
  EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegSetDword(closed, u"x", 1), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ChangesOfOneProcessReachTheOther) {
  RegKey k;
  ASSERT_EQ(k.Create(HKEY_LOCAL_MACHINE, u"Shared"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetString(k.Get(), u"FromParent", u"流量"), ERROR_SUCCESS);  // parent now caches the tree

  pid_t child = Spawn([] {
    RegKey ck;
    std::u16string text;
    return ck.Open(HKEY_LOCAL_MACHINE, u"shared") == ERROR_SUCCESS &&
           RegQueryString(ck.Get(), u"FromParent", &text) == ERROR_SUCCESS && text == u"流量" &&
           RegSetDword(ck.Get(), u"FromChild", 42) == ERROR_SUCCESS && RegDeleteValue(ck.Get(), u"FromParent") == 0;
  });
  ASSERT_TRUE(Reap(child));

  std::uint32_t v = 0;
  // The parent reads without a reset, so the child's write and delete must reach it through its
  // cached tree.
  EXPECT_EQ(RegQueryDword(k.Get(), u"FromChild", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 42u);
  EXPECT_EQ(String(u"Shared", u"FromParent"), u"<missing>");
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  {
    RegKey k;
    ASSERT_EQ(k.Create(HKEY_LOCAL_MACHINE, u"Race"), ERROR_SUCCESS);
  }
  auto writer = [](char16_t tag) {
    return [tag] {
      RegKey k;
      if (k.Open(HKEY_LOCAL_MACHINE, u"Race") != ERROR_SUCCESS) return false;
      for (std::uint32_t i = 0; i < 100; ++i) {
        std::u16string name(1, tag);
        // Names are the tag followed by two digits, for example i = 47 gives "a47", which makes
        // a00..a99 and b00..b99.
        name += std::u16string(u"0123456789").substr(i / 10, 1) + std::u16string(u"0123456789").substr(i % 10, 1);
        if (RegSetDword(k.Get(), name, i) != ERROR_SUCCESS) return false;
      }
      return true;
    };
  };
  // Both children write into the same key at the same time; each write must merge with the other's
  // instead of saving a stale copy over it.
  pid_t a = Spawn(writer(u'a'));
  pid_t b = Spawn(writer(u'b'));
  ASSERT_TRUE(Reap(a));
  ASSERT_TRUE(Reap(b));

  RegKey k;
  ASSERT_EQ(k.Open(HKEY_LOCAL_MACHINE, u"Race"), ERROR_SUCCESS);
  std::uint32_t values = 0;
  ASSERT_EQ(RegQueryInfoKey(k.Get(), nullptr, &values), ERROR_SUCCESS);
  // 100 values per writer; any lost update would show as fewer than 200.
  EXPECT_EQ(values, 200u);
  std::uint32_t v = 0;
  EXPECT_EQ(RegQueryDword(k.Get(), u"b99", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 99u);
}

TEST_F(RegistryTest, DamagedHiveIsKeptAsideAndTheRegistryStartsEmpty) {
  const std::string hive = root_ + "/registry.hive";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"garbage", "\x01\x02 not a hive at all"},
      {"cut off", "bytrove-hive 1\nk =\nk =A\nv 4 =x x0100"},
      {"no end line", "bytrove-hive 1\nk =\nk =A\n"},
      {"bad hex", "bytrove-hive 1\nk =\nv 4 =x xzz000000\nend\n"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty root and no cache, so the damaged file is the first thing
    // loaded.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directory(root_);
    ResetRegistryForTest();
    std::ofstream(hive, std::ios::binary) << c.text;

    ::testing::internal::CaptureStderr();
    RegKey k;
    // After a damaged hive the registry starts empty, without even the seeded shell folder key.
    EXPECT_EQ(k.Open(HKEY_LOCAL_MACHINE, u"System\\Explorer\\Shell Folders"), ERROR_FILE_NOT_FOUND);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("damaged"), std::string::npos);
    // The damage is reported in exactly one line on stderr.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);

    std::uint32_t subKeys = 9;
    EXPECT_EQ(RegQueryInfoKey(HKEY_LOCAL_MACHINE, &subKeys, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);

    // The damaged bytes survive beside the new hive.
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
      // The kept copy is matched by prefix because its suffix varies; there must be exactly one,
      // holding exactly the damaged bytes.
      if (entry.path().filename().string().starts_with("registry.hive.damaged-")) {
        ++kept;
        std::ifstream in(entry.path(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
      }
    }
    EXPECT_EQ(kept, 1);

    // The registry works again and says nothing more.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(k.Create(HKEY_LOCAL_MACHINE, u"Again"), ERROR_SUCCESS);
    // Once the registry has started over, further calls print nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

// Writers killed in the middle of a write leave their temporaries; the
// next write of the hive clears them (a live writer's stays).
TEST_F(RegistryTest, TemporariesOfKilledWritersAreClearedAtTheNextWrite) {
  String(u"System\\Explorer\\Shell Folders", u"StartUp");  // the hive exists
  std::vector<pid_t> killed;
  for (int i = 0; i < 3; ++i) {
    pid_t pid = ::fork();
    // The child exits at once and is reaped, so its pid names no live process, and the file
    // planted under that pid looks like one left by a writer killed mid-write.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    killed.push_back(pid);
    std::ofstream(root_ + "/registry.hive.tmp-" + std::to_string(pid)) << "half a hive";
  }
  // The paused child keeps its pid alive, so its temporary has to survive the cleanup.
  pid_t alive = Spawn([] {
    ::pause();
    return true;
  });
  std::ofstream(root_ + "/registry.hive.tmp-" + std::to_string(alive)) << "being written";
  RegKey key;
  // This write of the existing hive is what clears the dead writers' temporaries.
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, u"Software\\Bytrove"), ERROR_SUCCESS);
  for (pid_t pid : killed) EXPECT_FALSE(std::filesystem::exists(root_ + "/registry.hive.tmp-" + std::to_string(pid)));
  EXPECT_TRUE(std::filesystem::exists(root_ + "/registry.hive.tmp-" + std::to_string(alive)));
  ::kill(alive, SIGKILL);
  ::waitpid(alive, nullptr, 0);
}

// The registry's lock: closed to other users, and a holder that never lets
// go (a stuck or hostile process of the user) fails the call instead of
// freezing the caller's thread.
TEST_F(RegistryTest, ALockNeverLetGoFailsTheCallInsteadOfFreezingIt) {
  EXPECT_EQ(String(u"System\\Explorer\\Shell Folders", u"StartUp"), u"\\Windows\\StartUp");
  const std::string lock = root_ + "/registry.lock";
  struct stat st;
  ASSERT_EQ(::stat(lock.c_str(), &st), 0);
  // The lock file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Only root can switch to another user, so otherwise the other-user check is skipped.
  if (::geteuid() == 0) {
    pid_t other = ::fork();
    if (other == 0) {
      // If the switch fails the child exits with 2 and Reap reports failure; 0 means the lock
      // could not be opened as the other user.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      ::_exit(::open(lock.c_str(), O_RDONLY) < 0 ? 0 : 1);
    }
    EXPECT_TRUE(Reap(other)) << "another user opened the registry's lock";
  }
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  // The holder takes the exclusive lock and only then writes to the pipe, so the parent cannot try
  // before the lock is held.
  if (holder == 0) {
    int fd = ::open(lock.c_str(), O_RDONLY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    char c = 'x';
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // Dropping the cache forces the next call to go to the locked hive.
  ResetRegistryForTest();
  RegKey key;
  // With the lock never released, the call fails with ERROR_REGISTRY_IO_FAILED instead of
  // blocking, and the test goes on.
  EXPECT_EQ(key.Create(HKEY_LOCAL_MACHINE, u"Software\\Bytrove"), ERROR_REGISTRY_IO_FAILED);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // Killing the holder closes its descriptor and releases the flock, so the same call now
  // succeeds.
  EXPECT_EQ(key.Create(HKEY_LOCAL_MACHINE, u"Software\\Bytrove"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, OddNamesSurviveTheHiveFile) {
  // Spaces, a percent sign, a backslash, the empty name, non-ASCII text, a tab and a newline must
  // all survive being written to the hive file and read back.
  const std::u16string names[] = {u"with space", u"100%", u"back\\slash", u"", u"中文 名", u"tab\tline\n"};
  {
    RegKey k;
    ASSERT_EQ(k.Create(HKEY_LOCAL_MACHINE, u"Odd key %\\中文"), ERROR_SUCCESS);
    for (const auto& n : names) ASSERT_EQ(RegSetString(k.Get(), n, n + u"!"), ERROR_SUCCESS);
  }
  // The reset discards the cached tree, so these reads come from the file, and the key is named in
  // different case.
  ResetRegistryForTest();  // read back from the file
  for (const auto& n : names) EXPECT_EQ(String(u"odd KEY %\\中文", n), n + u"!");
}

}  // namespace
