// Runs a work function over and over on a thread of its own until the
// function says it is finished or the owner asks the thread to stop.
//
// The work function returns a 32-bit code: with bit kFinished (0x1000) set the
// thread ends and its exit code is the low 12 bits (kExitMask); without it the
// function is called again at once. A stop request is seen only between two
// calls, so Stop waits for the current call to return.
//
// Terminate: the phone kills the thread outright. Here the thread is
// abandoned (plat::Thread::Abandon): it is detached and runs on until the
// current call of the work function returns, then ends without calling it
// again. Everything the thread itself touches lives in a block it shares
// with the object, so the object may be destroyed at once after Terminate.
// What the base cannot guard is the work function's own use of the user
// value: a function that may be abandoned in the middle of a call must not
// reach its owner once CurrentIsAbandoned() says so, and should keep its
// state in the shared user value (the Start overload taking a
// std::shared_ptr keeps that value alive until the thread has ended).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/Sync.h"

namespace plat {
class Thread;
}

class CVelCustomThread {
 public:
  using WorkFunction = std::uint32_t (*)(void* user);

  static constexpr std::uint32_t kFinished = 0x1000;
  static constexpr std::uint32_t kExitMask = 0xFFF;
  // Exit code of a thread started without a work function.
  static constexpr std::uint32_t kNoWorkExitCode = 0xFFFFFFFFu;

  CVelCustomThread();
  // Stops a running thread with code 0 and waits for it. A derived class
  // whose work function uses its own members must stop the thread in its
  // own destructor: by the time this one runs, those members are gone.
  virtual ~CVelCustomThread();
  CVelCustomThread(const CVelCustomThread&) = delete;
  CVelCustomThread& operator=(const CVelCustomThread&) = delete;

  // True when a thread exists afterwards; true without doing anything when
  // one already runs. The thread is created suspended and resumed when
  // `resume` is set (false if that fails).
  bool Start(WorkFunction work, void* user, bool resume);
  // The same, with the thread keeping `user` alive until it ends.
  bool Start(WorkFunction work, std::shared_ptr<void> user, bool resume);
  // Resumes a thread started without the resume flag.
  bool Resume();

  // Asks the thread to end with `stopCode` and waits without a limit. True at
  // once when no thread exists; false when the wait fails (a thread cannot
  // wait for itself: called from its own work function it only asks).
  bool Stop(std::uint32_t stopCode);
  // Abandons the thread (see above); its exit code counts as 0.
  void Terminate();

  // Waits for the thread to end on its own; true when it has (or none runs).
  bool Wait(std::uint32_t milliseconds);
  // The last ended thread's exit code; false while it runs or before any.
  bool GetExitCode(std::uint32_t& code) const;
  bool IsRunning() const;
  std::uint32_t ThreadId() const { return threadId_; }

  // The owner's lock for data shared with the thread; never taken by the
  // class itself.
  bool Lock();
  bool Unlock();

  // Asked by a work function: has the thread running it been abandoned?
  static bool CurrentIsAbandoned();

  struct Shared;  // what the thread touches; shared with the object

 private:
  bool StartShared(WorkFunction work, void* user, std::shared_ptr<void> keepAlive, bool resume);
  void Reap();  // forgets a thread that ended on its own

  std::unique_ptr<plat::Thread> thread_;
  std::uint32_t threadId_ = 0;
  std::shared_ptr<Shared> shared_;
  std::uint32_t lastExitCode_ = 0;
  bool hasExitCode_ = false;
  plat::CriticalSection lock_;
};
