// Locks and events of the device.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

// A critical section: re-entrant for the thread that holds it.
class CriticalSection {
 public:
  void Enter() { m_.lock(); }
  bool TryEnter() { return m_.try_lock(); }
  void Leave() { m_.unlock(); }

 private:
  std::recursive_mutex m_;
};

// Holds a critical section for a scope.
class ScopedLock {
 public:
  explicit ScopedLock(CriticalSection& cs) : cs_(cs) { cs_.Enter(); }
  ~ScopedLock() { cs_.Leave(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection& cs_;
};

// An event, manual or automatic reset. Wait returns true when signalled,
// false on time-out.
class Event {
 public:
  explicit Event(bool manualReset = false, bool initiallySet = false);
  void Set();
  void Reset();
  bool Wait(std::uint32_t milliseconds = kInfinite);

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool manual_;
  bool set_;
};

void Sleep(std::uint32_t milliseconds);

}  // namespace plat
