// Threads on pthreads. Every thread is detached from the start; the owner
// waits on the shared state instead of joining, which is what lets Abandon()
// simply stop waiting. The running thread holds its own reference to the
// state, so the state outlives whichever of the two finishes last.
#include "platform/base/Thread.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace plat {

struct Thread::State {
  std::mutex m;
  std::condition_variable cv;
  Routine routine;
  bool resumed = false;
  bool finished = false;
  std::uint32_t exitCode = 0;
  std::atomic<bool> abandoned{false};
};

namespace {

thread_local Thread::State* t_current = nullptr;

struct Start {
  std::shared_ptr<Thread::State> state;
};

void* Run(void* arg) {
  std::shared_ptr<Thread::State> state = std::move(static_cast<Start*>(arg)->state);
  delete static_cast<Start*>(arg);
  Thread::Routine routine;
  bool run = false;
  {
    std::unique_lock<std::mutex> lock(state->m);
    state->cv.wait(lock, [&] { return state->resumed || state->abandoned.load(); });
    // Resume() refuses an abandoned thread, so a thread abandoned while
    // still suspended never runs its routine; one that was let go runs it.
    run = state->resumed;
    routine = std::move(state->routine);
  }
  std::uint32_t code = 0;
  if (run) {
    t_current = state.get();
    code = routine();
    routine = nullptr;  // what the routine held is released on its own thread
    t_current = nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(state->m);
    state->finished = true;
    state->exitCode = code;
  }
  state->cv.notify_all();
  return nullptr;
}

}  // namespace

Thread::Thread(std::shared_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<Thread> Thread::Create(Routine routine, bool suspended) {
  if (!routine) return nullptr;
  auto state = std::make_shared<State>();
  state->routine = std::move(routine);
  state->resumed = !suspended;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return nullptr;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto* start = new Start{state};
  pthread_t id;
  const int rc = pthread_create(&id, &attr, &Run, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    return nullptr;
  }
  return std::unique_ptr<Thread>(new Thread(std::move(state)));
}

Thread::~Thread() {
  if (IsRunning()) Abandon();
}

bool Thread::Resume() {
  {
    std::lock_guard<std::mutex> lock(state_->m);
    if (state_->abandoned.load()) return false;
    state_->resumed = true;
  }
  state_->cv.notify_all();
  return true;
}

WaitResult Thread::Wait(std::uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(state_->m);
  if (state_->abandoned.load()) return WaitResult::Failed;
  const auto done = [this] { return state_->finished; };
  if (milliseconds == kInfinite) {
    state_->cv.wait(lock, done);
    return WaitResult::Signaled;
  }
  return state_->cv.wait_for(lock, std::chrono::milliseconds(milliseconds), done)
             ? WaitResult::Signaled
             : WaitResult::TimedOut;
}

bool Thread::GetExitCode(std::uint32_t& code) const {
  std::lock_guard<std::mutex> lock(state_->m);
  if (state_->abandoned.load() || !state_->finished) return false;
  code = state_->exitCode;
  return true;
}

bool Thread::IsRunning() const {
  std::lock_guard<std::mutex> lock(state_->m);
  return !state_->finished && !state_->abandoned.load();
}

void Thread::Abandon() {
  {
    std::lock_guard<std::mutex> lock(state_->m);
    state_->abandoned = true;
  }
  state_->cv.notify_all();  // a thread still suspended wakes up and ends
}

bool Thread::IsAbandoned() const { return state_->abandoned.load(); }

bool Thread::CurrentIsAbandoned() { return t_current && t_current->abandoned.load(); }

}  // namespace plat
