#include "monitor/CVelCustomThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/base/Sync.h"

namespace {

struct Job {
  std::atomic<int> calls{0};
  std::uint32_t result = 0;
  plat::Event called{true, false};
};

std::uint32_t CountAndReturn(void* user) {
  auto* job = static_cast<Job*>(user);
  job->calls++;
  job->called.Set();
  plat::Sleep(1);
  return job->result;
}

TEST(VelCustomThread, FinishedBitEndsWithLowTwelveBits) {
  Job job;
  job.result = 0x1005;
  CVelCustomThread t;
  ASSERT_TRUE(t.Start(CountAndReturn, &job, true));
  ASSERT_TRUE(t.Wait(plat::kInfinite));
  std::uint32_t code = 0;
  ASSERT_TRUE(t.GetExitCode(code));
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(job.calls, 1);
  EXPECT_FALSE(t.IsRunning());

  // Ended on its own, the object starts a new thread.
  job.result = 0x1FFF;
  ASSERT_TRUE(t.Start(CountAndReturn, &job, true));
  ASSERT_TRUE(t.Wait(plat::kInfinite));
  ASSERT_TRUE(t.GetExitCode(code));
  EXPECT_EQ(code, 0xFFFu);
  EXPECT_EQ(job.calls, 2);
}

// Only bit 0x1000 ends the loop; the exit code is then the low 12 bits,
// whatever else the code holds.
struct Script {
  std::vector<std::uint32_t> results;
  std::atomic<std::size_t> calls{0};
};

std::uint32_t Play(void* user) {
  auto* script = static_cast<Script*>(user);
  return script->results[script->calls++];
}

TEST(VelCustomThread, OnlyTheFinishedBitEndsTheLoop) {
  const struct {
    std::vector<std::uint32_t> results;
    std::uint32_t exitCode;
  } cases[] = {
      {{0x1000}, 0},
      {{0x3005}, 5},
      {{0x0FFF, 0x2000, 0x8001, 0xF1234}, 0x234},
      {{0xFFFFEFFF, 0xFFFFFFFF}, 0xFFF},
  };
  for (const auto& c : cases) {
    Script script;
    script.results = c.results;
    CVelCustomThread t;
    ASSERT_TRUE(t.Start(Play, &script, true));
    ASSERT_TRUE(t.Wait(plat::kInfinite));
    std::uint32_t code = 0;
    ASSERT_TRUE(t.GetExitCode(code));
    EXPECT_EQ(code, c.exitCode) << c.results.back();
    EXPECT_EQ(script.calls, c.results.size());
  }
}

TEST(VelCustomThread, StopEndsWithStopCodeAfterCurrentCall) {
  Job job;
  CVelCustomThread t;
  ASSERT_TRUE(t.Start(CountAndReturn, &job, true));
  ASSERT_TRUE(job.called.Wait(5000));
  const std::uint32_t id = t.ThreadId();
  EXPECT_NE(id, 0u);
  // A second Start while running changes nothing.
  Job other;
  EXPECT_TRUE(t.Start(CountAndReturn, &other, true));
  EXPECT_EQ(t.ThreadId(), id);

  EXPECT_TRUE(t.Stop(7));
  EXPECT_EQ(t.ThreadId(), 0u);
  std::uint32_t code = 0;
  ASSERT_TRUE(t.GetExitCode(code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(other.calls, 0);
  const int calls = job.calls;
  plat::Sleep(20);
  EXPECT_EQ(job.calls, calls);
}

TEST(VelCustomThread, StopWithoutThreadAndSuspendedStart) {
  CVelCustomThread never;
  EXPECT_TRUE(never.Stop(3));
  std::uint32_t code = 0;
  EXPECT_FALSE(never.GetExitCode(code));

  Job job;
  CVelCustomThread t;
  ASSERT_TRUE(t.Start(CountAndReturn, &job, false));
  plat::Sleep(20);
  EXPECT_EQ(job.calls, 0);
  // A suspended thread still ends on Stop, without calling the function.
  EXPECT_TRUE(t.Stop(9));
  ASSERT_TRUE(t.GetExitCode(code));
  EXPECT_EQ(code, 9u);
  EXPECT_EQ(job.calls, 0);

  CVelCustomThread empty;
  ASSERT_TRUE(empty.Start(nullptr, static_cast<void*>(nullptr), true));
  ASSERT_TRUE(empty.Wait(plat::kInfinite));
  ASSERT_TRUE(empty.GetExitCode(code));
  EXPECT_EQ(code, CVelCustomThread::kNoWorkExitCode);

  EXPECT_TRUE(t.Lock());
  EXPECT_TRUE(t.Lock());  // re-entrant
  EXPECT_TRUE(t.Unlock());
  EXPECT_TRUE(t.Unlock());
}

TEST(VelCustomThread, DestructorStopsARunningThread) {
  Job job;
  {
    CVelCustomThread t;
    ASSERT_TRUE(t.Start(CountAndReturn, &job, true));
    ASSERT_TRUE(job.called.Wait(5000));
  }
  const int calls = job.calls;
  plat::Sleep(20);
  EXPECT_EQ(job.calls, calls);
}

// A hung call is abandoned, its owner destroyed at once; when the call
// finally returns, the thread ends without calling again and without
// touching the destroyed object (the sanitizers watch for that).
struct HungJob {
  plat::Event entered{true, false};
  plat::Event release{true, false};
  plat::Event* finished = nullptr;  // set when the job's last share goes
  ~HungJob() { finished->Set(); }
};

std::atomic<int> gHangCalls{0};
std::atomic<bool> gSawAbandoned{false};

std::uint32_t Hang(void* user) {
  auto* job = static_cast<HungJob*>(user);
  gHangCalls++;
  job->entered.Set();
  job->release.Wait(plat::kInfinite);
  gSawAbandoned = CVelCustomThread::CurrentIsAbandoned();
  return 0;  // asks to be called again
}

TEST(VelCustomThread, TerminatedThreadOutlivesItsOwnerSafely) {
  static plat::Event finished(true, false);  // outlives the detached thread
  finished.Reset();  // the test may run again in the same process
  gHangCalls = 0;
  gSawAbandoned = false;
  auto job = std::make_shared<HungJob>();
  job->finished = &finished;
  HungJob* raw = job.get();
  auto* t = new CVelCustomThread;
  ASSERT_TRUE(t->Start(Hang, std::shared_ptr<void>(job), true));
  ASSERT_TRUE(raw->entered.Wait(5000));
  t->Terminate();
  EXPECT_EQ(t->ThreadId(), 0u);
  EXPECT_TRUE(t->Stop(1));  // no thread any more
  delete t;

  std::weak_ptr<HungJob> watch = job;
  job.reset();
  ASSERT_FALSE(watch.expired());  // the thread keeps its job alive
  raw->release.Set();
  ASSERT_TRUE(finished.Wait(5000));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(gHangCalls, 1);
  EXPECT_TRUE(gSawAbandoned);
}

}  // namespace
