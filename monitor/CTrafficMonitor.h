// The monitor thread: once a second it asks the Connection Manager which
// connections are connected, opens and closes sessions in the statistics
// table, stores each connected connection's interface counters, and tells
// the main window when anything changed.
#pragma once

#include <cstdint>

#include "monitor/CVelCustomThread.h"

class CDataCenter;

// Posted to the owner window when a pass changed the model.
constexpr std::uint32_t kMonitorChangedMessage = 0x0702;

class CTrafficMonitor {
 public:
  // Posts `message` (both parameters 0) to `window`; the frame hands in the
  // window layer's post. Null: nothing is posted (the headless monitor).
  using PostFunction = bool (*)(std::uint32_t window, std::uint32_t message);

  // With a data center: fills the statistics table from the Connection
  // Manager's connections that belong to a destination network, then starts
  // the thread (unless `startThread` is false: tests call Poll themselves).
  explicit CTrafficMonitor(CDataCenter* dataCenter, PostFunction post = nullptr, bool startThread = true);
  // Stops the thread and waits for its current pass and the one-second wait
  // after it.
  virtual ~CTrafficMonitor();
  CTrafficMonitor(const CTrafficMonitor&) = delete;
  CTrafficMonitor& operator=(const CTrafficMonitor&) = delete;

  // One poll pass.
  void Poll();

 protected:
  // A pass opened at least one session: the maker's bookmark list is asked
  // for a newer copy, once per pass. Runs on the monitor thread.
  virtual void OnSessionsStarted();
  // Ends the thread; a derived class calls it first in its destructor, so
  // that no pass reaches its overrides while it is being destroyed.
  void StopThread();

 private:
  static std::uint32_t PollThread(void* self);
  void FillTable();
  bool QueryStatus();
  void Sample(const char16_t* name);

  unsigned char* statusBuffer_ = nullptr;  // zero-filled; grown on demand, never shrunk
  std::uint32_t statusSize_ = 0;
  CVelCustomThread thread_;
  CDataCenter* dataCenter_;
  PostFunction post_;
};
