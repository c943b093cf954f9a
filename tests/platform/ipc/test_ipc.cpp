// The named mapping and the named try-lock, inside one process and across
// processes (fork), including a holder killed with SIGKILL.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/fs/DeviceFs.h"
#include "platform/ipc/FileMapping.h"
#include "platform/ipc/IpcName.h"
#include "platform/ipc/NamedMutex.h"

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
