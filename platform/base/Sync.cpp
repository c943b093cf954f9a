// Events and sleep on the standard library's primitives.
#include "platform/base/Sync.h"

#include <chrono>
#include <thread>

namespace plat {

Event::Event(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

void Event::Set() {
  {
    std::lock_guard<std::mutex> lock(m_);
    set_ = true;
  }
  if (manual_) cv_.notify_all();
  else cv_.notify_one();
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(m_);
  set_ = false;
}

bool Event::Wait(std::uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(m_);
  if (milliseconds == kInfinite) {
    cv_.wait(lock, [this] { return set_; });
  } else if (!cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set_; })) {
    return false;
  }
  if (!manual_) set_ = false;  // an automatic event lets one waiter through
  return true;
}

void Sleep(std::uint32_t milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  do {  // kInfinite sleeps for good, as on the device
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  } while (milliseconds == kInfinite);
}

}  // namespace plat
