// Threads of the device.
//
// The phone can kill a thread outright; Linux cannot do that safely (a
// cancelled thread may hold a lock or half-written state). The closest sound
// equivalent is Abandon(): the thread is detached and keeps running until its
// routine returns, but its owner stops waiting for it, its exit code is never
// reported, and the routine can ask IsAbandoned() (or the thread's token) to
// stop early. Code that runs on an abandonable thread must therefore keep
// everything it touches alive by itself (shared ownership of its job state)
// and must not touch its former owner once abandoned; the worker base builds
// that rule on this class.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/base/Sync.h"

namespace plat {

enum class WaitResult { Signaled, TimedOut, Failed };

class Thread {
 public:
  using Routine = std::function<std::uint32_t()>;

  // Creates the thread; a suspended thread runs only after Resume().
  // Null when the system cannot create a thread.
  static std::unique_ptr<Thread> Create(Routine routine, bool suspended = false);

  // Destroying a Thread that still runs abandons it.
  ~Thread();

  bool Resume();
  // Waits for the routine to return; kInfinite waits without a limit.
  // Failed at once for an abandoned thread.
  WaitResult Wait(std::uint32_t milliseconds = kInfinite);
  // True once the routine has returned; code then holds its result.
  bool GetExitCode(std::uint32_t& code) const;
  // False once the routine has returned or the thread was abandoned.
  bool IsRunning() const;

  // Detaches the thread: no wait, no exit code, from now on. Idempotent.
  // A thread abandoned while still suspended never runs its routine.
  void Abandon();
  bool IsAbandoned() const;

  // Asked by the routine itself: has the thread running it been abandoned?
  // False on a thread that was not created by this class.
  static bool CurrentIsAbandoned();

  struct State;  // shared between the owner and the running thread

 private:
  explicit Thread(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace plat
