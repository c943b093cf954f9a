#include "monitor/CVelCustomThread.h"

#include <atomic>

#include "platform/base/Thread.h"

struct CVelCustomThread::Shared {
  WorkFunction work = nullptr;
  void* user = nullptr;
  std::shared_ptr<void> keepAlive;
  std::atomic<bool> stopRequested{false};
  std::atomic<std::uint32_t> stopCode{0};
  std::atomic<bool> abandoned{false};
  std::atomic<bool> ended{false};
  std::atomic<std::uint32_t> exitCode{0};
};

namespace {

std::atomic<std::uint32_t> gNextThreadId{1};
thread_local CVelCustomThread::Shared* tCurrent = nullptr;

// The thread body touches nothing but its shared block, which it owns a
// share of; so an abandoned thread outlives its former owner safely.
std::uint32_t RunWork(const std::shared_ptr<CVelCustomThread::Shared>& s) {
  tCurrent = s.get();
  std::uint32_t code = CVelCustomThread::kNoWorkExitCode;
  if (s->work) {
    std::uint32_t result = 0;
    for (;;) {
      if (s->stopRequested.load(std::memory_order_acquire) || s->abandoned.load()) break;
      result = s->work(s->user);
      if (result & CVelCustomThread::kFinished) break;
    }
    if (s->abandoned.load())
      code = 0;
    else if (s->stopRequested.load(std::memory_order_acquire))
      code = s->stopCode.load();
    else
      code = result & CVelCustomThread::kExitMask;
  }
  s->exitCode.store(code);
  s->keepAlive.reset();
  s->ended.store(true, std::memory_order_release);
  tCurrent = nullptr;
  return code;
}

}  // namespace

CVelCustomThread::CVelCustomThread() = default;

CVelCustomThread::~CVelCustomThread() {
  if (thread_ && !Stop(0)) {
    // Only a thread destroying its own owner gets here: it cannot wait for
    // itself, so it is let go and ends after the current call.
    shared_->abandoned.store(true);
    thread_->Abandon();
  }
}

bool CVelCustomThread::Start(WorkFunction work, void* user, bool resume) {
  return StartShared(work, user, nullptr, resume);
}

bool CVelCustomThread::Start(WorkFunction work, std::shared_ptr<void> user, bool resume) {
  void* raw = user.get();
  return StartShared(work, raw, std::move(user), resume);
}

bool CVelCustomThread::StartShared(WorkFunction work, void* user, std::shared_ptr<void> keepAlive,
                                   bool resume) {
  Reap();
  if (thread_) return true;
  // A fresh block per thread: nothing of an earlier, abandoned thread is
  // shared with the new one.
  auto shared = std::make_shared<Shared>();
  shared->work = work;
  shared->user = user;
  shared->keepAlive = std::move(keepAlive);
  auto thread = plat::Thread::Create([shared] { return RunWork(shared); }, true);
  if (!thread) return false;
  shared_ = std::move(shared);
  thread_ = std::move(thread);
  threadId_ = gNextThreadId.fetch_add(1);
  hasExitCode_ = false;
  if (resume && !thread_->Resume()) return false;
  return true;
}

bool CVelCustomThread::Resume() { return thread_ && thread_->Resume(); }

void CVelCustomThread::Reap() {
  if (!thread_ || !shared_->ended.load(std::memory_order_acquire)) return;
  thread_->Wait(plat::kInfinite);  // returns at once: the routine has ended
  lastExitCode_ = shared_->exitCode.load();
  hasExitCode_ = true;
  thread_.reset();
  threadId_ = 0;
}

bool CVelCustomThread::Stop(std::uint32_t stopCode) {
  if (!thread_) return true;
  shared_->stopCode.store(stopCode);
  shared_->stopRequested.store(true, std::memory_order_release);
  if (tCurrent == shared_.get()) return false;
  // A thread created suspended and never resumed would never see the
  // request; let it run into it.
  thread_->Resume();
  if (thread_->Wait(plat::kInfinite) != plat::WaitResult::Signaled) return false;
  lastExitCode_ = shared_->exitCode.load();
  hasExitCode_ = true;
  thread_.reset();
  threadId_ = 0;
  return true;
}

void CVelCustomThread::Terminate() {
  if (!thread_) return;
  shared_->abandoned.store(true);
  thread_->Abandon();
  thread_.reset();
  threadId_ = 0;
  lastExitCode_ = 0;
  hasExitCode_ = true;
}

bool CVelCustomThread::Wait(std::uint32_t milliseconds) {
  if (!thread_) return true;
  if (tCurrent == shared_.get()) return false;
  if (thread_->Wait(milliseconds) != plat::WaitResult::Signaled) return false;
  Reap();
  return true;
}

bool CVelCustomThread::GetExitCode(std::uint32_t& code) const {
  if (thread_) {
    if (!shared_->ended.load(std::memory_order_acquire)) return false;
    code = shared_->exitCode.load();
    return true;
  }
  if (!hasExitCode_) return false;
  code = lastExitCode_;
  return true;
}

bool CVelCustomThread::IsRunning() const {
  return thread_ && !shared_->ended.load(std::memory_order_acquire);
}

bool CVelCustomThread::Lock() {
  lock_.Enter();
  return true;
}

bool CVelCustomThread::Unlock() {
  lock_.Leave();
  return true;
}

bool CVelCustomThread::CurrentIsAbandoned() {
  return tCurrent && tCurrent->abandoned.load();
}
