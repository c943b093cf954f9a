// The named mapping and the named try-lock, inside one process and across
// processes (fork), including a holder killed with SIGKILL.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/fs/DeviceFs.h"
#include "platform/ipc/FileMapping.h"
#include "platform/ipc/IpcName.h"
#include "platform/ipc/NamedMutex.h"
#include "tests/support/Require.h"

using namespace plat;

namespace {

class IpcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/bytrove-ipc-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    SetDeviceRootForTest(root_);
  }
  void TearDown() override {
    for (const char* s : {".map", ".refs", ".open", ".lock"}) {
      unlink(IpcHostPath(u"Block", s).c_str());
      unlink(IpcHostPath(u"Guard", s).c_str());
    }
    SetDeviceRootForTest("");
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  std::string root_;
};

// A child that runs `body` then waits to be killed; the parent learns over
// a pipe when the body is done.
pid_t ForkHolder(void (*body)()) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    body();
    char c = 'x';
    if (write(fds[1], &c, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(fds[1]);
  char c;
  bool ok = read(fds[0], &c, 1) == 1;
  close(fds[0]);
  return ok ? pid : -1;
}

void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace

TEST_F(IpcTest, MappingIsSharedByNameAndDiesWithItsLastHandle) {
  FileMapping first;
  ASSERT_TRUE(first.Create(u"Block", 4096));
  EXPECT_FALSE(first.AlreadyExisted());
  MappedView w;
  ASSERT_TRUE(w.Map(first, true));
  ASSERT_EQ(w.Size(), 4096u);
  EXPECT_EQ(static_cast<unsigned char*>(w.Data())[100], 0);
  std::memcpy(static_cast<char*>(w.Data()) + 4090, "hello", 6);

  {
    FileMapping second;
    ASSERT_TRUE(second.Create(u"Block", 4096));
    EXPECT_TRUE(second.AlreadyExisted());
    MappedView r;
    ASSERT_TRUE(r.Map(second, false));
    EXPECT_STREQ(static_cast<const char*>(r.Data()) + 4090, "hello");
    EXPECT_FALSE(second.Create(u"Block", 4096)) << "a handle opens one object";
  }
  // Closing the second handle leaves the block to the first.
  FileMapping third;
  ASSERT_TRUE(third.Create(u"Block", 4096));
  EXPECT_TRUE(third.AlreadyExisted());
  third.Close();
  w.Unmap();
  first.Close();

  FileMapping fresh;
  ASSERT_TRUE(fresh.Create(u"Block", 4096));
  EXPECT_FALSE(fresh.AlreadyExisted());
  MappedView r;
  ASSERT_TRUE(r.Map(fresh, false));
  EXPECT_EQ(static_cast<const char*>(r.Data())[4090], 0);
}

TEST_F(IpcTest, RefusesBadArguments) {
  FileMapping m;
  EXPECT_FALSE(m.Create(u"", 4096));
  EXPECT_FALSE(m.Create(u"Block", 0));
  MappedView v;
  EXPECT_FALSE(v.Map(m, false));
  NamedMutex g;
  EXPECT_EQ(g.CreateOwned(u""), NamedMutex::Result::Failed);
}

TEST_F(IpcTest, DeviceRootsNeverShareAnObject) {
  FileMapping a;
  ASSERT_TRUE(a.Create(u"Block", 4096));
  NamedMutex ga;
  ASSERT_EQ(ga.CreateOwned(u"Guard"), NamedMutex::Result::Owned);

  char tmpl[] = "/tmp/bytrove-ipc2-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  SetDeviceRootForTest(tmpl);
  FileMapping b;
  ASSERT_TRUE(b.Create(u"Block", 4096));
  EXPECT_FALSE(b.AlreadyExisted());
  NamedMutex gb;
  EXPECT_EQ(gb.CreateOwned(u"Guard"), NamedMutex::Result::Owned);
  b.Close();
  gb.Close();
  for (const char* s : {".map", ".refs", ".open", ".lock"}) {
    unlink(IpcHostPath(u"Block", s).c_str());
    unlink(IpcHostPath(u"Guard", s).c_str());
  }
  rmdir(tmpl);
  SetDeviceRootForTest(root_);
}

TEST_F(IpcTest, TryLockExcludesOtherHandlesUntilClosed) {
  NamedMutex a, b;
  ASSERT_EQ(a.CreateOwned(u"Guard"), NamedMutex::Result::Owned);
  EXPECT_EQ(a.CreateOwned(u"Guard"), NamedMutex::Result::Failed) << "one handle holds one guard";
  EXPECT_EQ(b.CreateOwned(u"Guard"), NamedMutex::Result::AlreadyExists);
  EXPECT_FALSE(b.IsOwned());
  a.Close();
  EXPECT_EQ(b.CreateOwned(u"Guard"), NamedMutex::Result::Owned);
}

TEST_F(IpcTest, TryLockNeverWaitsAndAKilledHolderBlocksNobody) {
  pid_t holder = ForkHolder([] {
    static NamedMutex held;
    if (held.CreateOwned(u"Guard") != NamedMutex::Result::Owned) _exit(3);
  });
  ASSERT_GT(holder, 0);

  NamedMutex mine;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(mine.CreateOwned(u"Guard"), NamedMutex::Result::AlreadyExists);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));

  KillAndReap(holder);
  EXPECT_EQ(mine.CreateOwned(u"Guard"), NamedMutex::Result::Owned);
}

TEST_F(IpcTest, MappingCrossesProcessesAndAKilledHandleCountsAsClosed) {
  pid_t writer = ForkHolder([] {
    static FileMapping m;
    static MappedView v;
    if (!m.Create(u"Block", 4096) || !v.Map(m, true)) _exit(3);
    std::memcpy(static_cast<char*>(v.Data()) + 10, "from child", 11);
  });
  ASSERT_GT(writer, 0);
  {
    FileMapping m;
    ASSERT_TRUE(m.Create(u"Block", 4096));
    EXPECT_TRUE(m.AlreadyExisted());
    MappedView v;
    ASSERT_TRUE(v.Map(m, false));
    EXPECT_STREQ(static_cast<const char*>(v.Data()) + 10, "from child");
  }
  KillAndReap(writer);
  // The dead writer held the only handle: the next creator starts afresh.
  FileMapping m;
  ASSERT_TRUE(m.Create(u"Block", 4096));
  EXPECT_FALSE(m.AlreadyExisted());
  MappedView v;
  ASSERT_TRUE(v.Map(m, false));
  EXPECT_EQ(static_cast<const char*>(v.Data())[10], 0);
}

namespace {

std::string HostRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

// The block and its guard are files of this user alone, in a folder of
// this user alone, and they go with their last handle.
TEST_F(IpcTest, ObjectsArePrivateFilesThatGoWithTheirLastHandle) {
  const std::string map = IpcHostPath(u"Block", ".map");
  const std::string lock = IpcHostPath(u"Guard", ".lock");
  ASSERT_FALSE(map.empty());
  for (const char* shared : {"/dev/shm", "/tmp"}) EXPECT_NE(FolderOf(map), shared) << "a folder of its own: " << map;
  {
    FileMapping m;
    ASSERT_TRUE(m.Create(u"Block", 4096));
    NamedMutex g;
    ASSERT_EQ(g.CreateOwned(u"Guard"), NamedMutex::Result::Owned);
    struct stat st;
    for (const std::string& file : {map, lock}) {
      ASSERT_EQ(lstat(file.c_str(), &st), 0) << file;
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
      EXPECT_EQ(st.st_uid, geteuid());
    }
    for (std::string folder = FolderOf(map); folder.size() > 1 && folder.find("bytrove") != std::string::npos;
         folder = FolderOf(folder)) {
      ASSERT_EQ(lstat(folder.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 077, 0u) << folder << " is closed to others";
      EXPECT_EQ(st.st_uid, geteuid());
    }
    g.Close();
    EXPECT_EQ(access(lock.c_str(), F_OK), 0) << "a closed guard keeps its file while its handle lives";
  }
  EXPECT_NE(access(map.c_str(), F_OK), 0) << "the last handle took the block's file";
  EXPECT_NE(access(lock.c_str(), F_OK), 0) << "the last handle took the guard's file";
}

// A link planted at an object's name (to one of the user's history files)
// is never followed: the object fails and the file keeps every byte.
TEST_F(IpcTest, PlantedLinksAreNeverFollowed) {
  const std::string map = IpcHostPath(u"Block", ".map");
  const std::string lock = IpcHostPath(u"Guard", ".lock");
  const std::string history(8192, '\x5a');
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    // A hard link needs the file on the same file system.
    const std::string victim = hard ? FolderOf(map) + "/CMNET.hst" : root_ + "/CMNET.hst";
    std::ofstream(victim, std::ios::binary) << history;
    ASSERT_EQ(hard ? link(victim.c_str(), map.c_str()) : symlink(victim.c_str(), map.c_str()), 0);
    ASSERT_EQ(hard ? link(victim.c_str(), lock.c_str()) : symlink(victim.c_str(), lock.c_str()), 0);
    FileMapping m;
    EXPECT_FALSE(m.Create(u"Block", 4096));
    NamedMutex g;
    EXPECT_EQ(g.CreateOwned(u"Guard"), NamedMutex::Result::Failed);
    EXPECT_EQ(HostRead(victim), history);
    unlink(map.c_str());
    unlink(lock.c_str());
    if (hard) unlink(victim.c_str());
  }
}

// Another user of the machine can neither read the block, nor write it,
// nor hold the guard, nor plant anything beside them (root runs the test
// and drops to another uid in a child).
TEST_F(IpcTest, AnotherUserCannotReachTheObjects) {
  BYTROVE_REQUIRE(geteuid() == 0, "needs root to run a child as another user");
  FileMapping m;
  ASSERT_TRUE(m.Create(u"Block", 4096));
  ASSERT_TRUE(m.Write("secret Today text", 18));
  const std::string map = IpcHostPath(u"Block", ".map");
  const std::string lock = IpcHostPath(u"Guard", ".lock");
  NamedMutex probe;
  ASSERT_EQ(probe.CreateOwned(u"Guard"), NamedMutex::Result::Owned);
  probe.Close();

  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    int reached = 0;
    if (open(map.c_str(), O_RDONLY) >= 0) reached |= 1;
    if (open(map.c_str(), O_WRONLY | O_TRUNC) >= 0) reached |= 2;
    if (open(lock.c_str(), O_RDONLY) >= 0) reached |= 4;
    if (symlink("/etc/passwd", (FolderOf(map) + "/planted").c_str()) == 0) reached |= 8;
    // Through the layer itself: its objects live in a folder of its own.
    FileMapping theirs;
    if (theirs.Create(u"Block", 4096) && theirs.AlreadyExisted()) reached |= 16;
    NamedMutex held;
    held.CreateOwned(u"Guard");
    _exit(reached);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 read, 2 write, 4 guard, 8 plant, 16 shared block, 10 no uid";
  NamedMutex g;
  EXPECT_EQ(g.CreateOwned(u"Guard"), NamedMutex::Result::Owned) << "nobody else holds the guard";
  char text[18] = {};
  ASSERT_TRUE(m.Read(text, sizeof text));
  EXPECT_STREQ(text, "secret Today text");
}

// Somebody cuts the block's file short while both sides have it open:
// neither a copy nor a new view faults, and the next write restores it.
TEST_F(IpcTest, ABlockCutShortNeverFaults) {
  FileMapping writer, reader;
  ASSERT_TRUE(writer.Create(u"Block", 4096));
  ASSERT_TRUE(reader.Create(u"Block", 4096));
  ASSERT_TRUE(writer.Write("before", 7));
  ASSERT_EQ(truncate(IpcHostPath(u"Block", ".map").c_str(), 0), 0);
  char block[4096];
  std::memset(block, 'x', sizeof block);
  ASSERT_TRUE(reader.Read(block, sizeof block));
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[4095], 0);
  ASSERT_EQ(truncate(IpcHostPath(u"Block", ".map").c_str(), 100), 0);
  MappedView view;
  ASSERT_TRUE(view.Map(reader, false));
  EXPECT_EQ(static_cast<const char*>(view.Data())[4095], 0) << "the tail of the view is there";
  view.Unmap();
  ASSERT_TRUE(writer.Write("after", 6));
  ASSERT_TRUE(reader.Read(block, sizeof block));
  EXPECT_STREQ(block, "after");
  struct stat st;
  ASSERT_EQ(stat(IpcHostPath(u"Block", ".map").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 4096);
  EXPECT_FALSE(reader.Read(block, 4097)) << "never beyond the block";
}

// A runtime folder that others can enter, or that is not the user's, is
// not used for the objects.
TEST_F(IpcTest, AnOpenRuntimeFolderIsNotUsed) {
  const char* saved = getenv("XDG_RUNTIME_DIR");
  std::string savedValue = saved ? saved : "";
  std::string runtime = root_ + "/run";
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(IpcHostPath(u"Block", ".map").rfind(runtime + "/", 0), 0u);
  std::string open = root_ + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  chmod(open.c_str(), 0777);
  setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
  EXPECT_EQ(IpcHostPath(u"Block", ".map").find(open), std::string::npos);
  FileMapping m;
  EXPECT_TRUE(m.Create(u"Block", 4096));
  m.Close();
  if (saved)
    setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}
