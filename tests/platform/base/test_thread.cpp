#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/base/Sync.h"
#include "platform/base/Thread.h"

namespace {

using plat::Event;
using plat::Thread;
using plat::WaitResult;

TEST(Thread, RunsAndReportsItsExitCode) {
  auto t = Thread::Create([] { return 7u; });
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Wait(), WaitResult::Signaled);
  std::uint32_t code = 0;
  ASSERT_TRUE(t->GetExitCode(code));
  EXPECT_EQ(code, 7u);
  EXPECT_FALSE(t->IsRunning());
  EXPECT_EQ(t->Wait(0), WaitResult::Signaled);  // waiting again is harmless
}

TEST(Thread, SuspendedUntilResumedAndWaitTimesOut) {
  std::atomic<bool> ran{false};
  Event release(true);
  auto t = Thread::Create(
      [&] {
        ran = true;
        release.Wait();
        return 3u;
      },
      true);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Wait(50), WaitResult::TimedOut);
  EXPECT_FALSE(ran);
  std::uint32_t code = 0;
  EXPECT_FALSE(t->GetExitCode(code));
  EXPECT_TRUE(t->Resume());
  EXPECT_EQ(t->Wait(50), WaitResult::TimedOut);  // resumed, but held by the event
  EXPECT_TRUE(t->IsRunning());
  release.Set();
  EXPECT_EQ(t->Wait(), WaitResult::Signaled);
  EXPECT_TRUE(ran);
  ASSERT_TRUE(t->GetExitCode(code));
  EXPECT_EQ(code, 3u);
}

// What an abandoned routine may touch: state it shares, never its owner.
struct Job {
  Event go{true};
  std::atomic<bool> sawAbandoned{false};
  std::atomic<bool> done{false};
  std::unique_ptr<int[]> buffer = std::make_unique<int[]>(64);
};

TEST(Thread, AbandonedThreadIsNeverReportedAndStopsWhenAsked) {
  auto job = std::make_shared<Job>();
  auto t = Thread::Create([job] {
    job->go.Wait();
    job->sawAbandoned = Thread::CurrentIsAbandoned();
    for (int i = 0; i < 64; ++i) job->buffer[i] = i;  // still its own to use
    job->done = true;
    return 9u;
  });
  ASSERT_TRUE(t);
  t->Abandon();
  t->Abandon();  // idempotent
  EXPECT_TRUE(t->IsAbandoned());
  EXPECT_FALSE(t->IsRunning());
  EXPECT_EQ(t->Wait(), WaitResult::Failed);  // no waiting on it, even without a limit
  EXPECT_FALSE(t->Resume());
  job->go.Set();
  for (int i = 0; i < 500 && !job->done; ++i) plat::Sleep(5);
  ASSERT_TRUE(job->done);
  EXPECT_TRUE(job->sawAbandoned);
  plat::Sleep(20);
  std::uint32_t code = 0;
  EXPECT_FALSE(t->GetExitCode(code));  // its exit is never reported
}

TEST(Thread, OwnerDestroyedWhileItRuns) {
  auto job = std::make_shared<Job>();
  {
    auto t = Thread::Create([job] {
      job->go.Wait();
      job->sawAbandoned = Thread::CurrentIsAbandoned();
      job->done = true;
      return 0u;
    });
    ASSERT_TRUE(t);
  }  // the owner goes away first; the thread keeps its own state alive
  job->go.Set();
  for (int i = 0; i < 500 && !job->done; ++i) plat::Sleep(5);
  EXPECT_TRUE(job->done);
  EXPECT_TRUE(job->sawAbandoned);
  plat::Sleep(20);  // let it finish with the state before the job goes
}

TEST(Thread, AbandonedWhileSuspendedNeverRuns) {
  auto ran = std::make_shared<std::atomic<bool>>(false);
  {
    auto t = Thread::Create([ran] { return (*ran = true), 0u; }, true);
    ASSERT_TRUE(t);
  }
  plat::Sleep(50);
  EXPECT_FALSE(*ran);
}

TEST(Thread, NotOneOfOursIsNeverAbandoned) {
  EXPECT_FALSE(Thread::CurrentIsAbandoned());
  bool seen = true;
  auto t = Thread::Create([&] { return (seen = Thread::CurrentIsAbandoned()), 0u; });
  ASSERT_TRUE(t);
  t->Wait();
  EXPECT_FALSE(seen);
  EXPECT_FALSE(Thread::Create(nullptr));
}

TEST(Event, AutomaticLetsOneWaiterThroughManualLetsAll) {
  Event automatic(false, true);
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(20));  // reset by the wait that passed
  Event manual(true, false);
  EXPECT_FALSE(manual.Wait(10));
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));  // stays set
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));

  // Two waiters on one automatic event: one Set releases exactly one.
  Event one;
  std::atomic<int> passed{0};
  std::thread a([&] { passed += one.Wait(300); });
  std::thread b([&] { passed += one.Wait(300); });
  plat::Sleep(50);
  one.Set();
  a.join();
  b.join();
  EXPECT_EQ(passed, 1);
}

TEST(CriticalSection, ReentrantForItsHolderExclusiveForOthers) {
  plat::CriticalSection cs;
  plat::ScopedLock outer(cs);
  {
    plat::ScopedLock inner(cs);  // the same thread enters again
  }
  bool otherGot = true;
  std::thread other([&] { otherGot = cs.TryEnter(); });
  other.join();
  EXPECT_FALSE(otherGot);
}

}  // namespace
