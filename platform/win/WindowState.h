// Internal state of the window layer: the records of this process's windows
// and the message queue of each UI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/Types.h"

namespace plat {
class WindowObject;
}

namespace plat::detail {

struct ThreadQueue;

struct WindowRecord {
  Hwnd hwnd = 0;
  std::uint32_t threadId = 0;
  std::u16string className;
  WndProc proc = nullptr;
  WindowObject* object = nullptr;
  Instance instance = nullptr;
  Color background = 0x00FFFFFF;
  std::u16string text;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  int id = 0;
  std::intptr_t userData = 0;
  Hwnd parent = 0;  // 0 for a top-level window
  Hwnd owner = 0;
  Rect rect;        // in the parent's client coordinates (screen for top-level)
  bool visible = false;
  bool enabled = true;
  bool destroying = false;
  bool foreignParent = false;  // a child of another process's window
  // Guarded by the table lock: set by whichever thread routes an Expose.
  Rect invalid;
  bool erase = false;
};

using RecordPtr = std::shared_ptr<WindowRecord>;

// The table lock guards the map and each record's invalid/erase fields; the
// other fields are written by the window's own thread only.
std::mutex& TableLock();
RecordPtr FindRecord(Hwnd hwnd);
void AddRecord(const RecordPtr& record);
void RemoveRecord(Hwnd hwnd);
std::vector<RecordPtr> RecordsOfThread(std::uint32_t threadId);
std::vector<RecordPtr> ChildrenOf(Hwnd hwnd);
std::vector<RecordPtr> OwnedBy(Hwnd hwnd);  // top-level windows it owns

struct SentMessage {
  Hwnd hwnd = 0;
  std::uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  LResult result = 0;
  std::atomic<bool> done{false};
  std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
  Hwnd hwnd = 0;
  std::uintptr_t id = 0;
  std::uint32_t period = 0;
  std::uint64_t due = 0;  // monotonic ms
  std::uint32_t tolerance = 0;  // ms it may wait past `due` for another wake
};

struct ThreadQueue {
  ThreadQueue();
  ~ThreadQueue();
  std::uint32_t threadId = 0;
  int wakeFd = -1;
  std::mutex m;
  std::deque<Msg> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  std::atomic<bool> dead{false};
  void Wake();
};

std::shared_ptr<ThreadQueue> CurrentQueue();
std::shared_ptr<ThreadQueue> QueueOf(std::uint32_t threadId);
void Push(ThreadQueue& q, const Msg& msg);
// Wakes the owner of a window whose invalid area changed.
void NotePaint(std::uint32_t threadId);
std::uint64_t MonotonicMs();

// Queued for a window that the X server destroyed (its parent belonged to
// another process); dispatching it forgets the window.
constexpr std::uint32_t kServerDestroyedMessage = 0x03FF;

// Calls the procedure or object of a window of this thread.
LResult CallWindow(const RecordPtr& record, std::uint32_t message, WParam wParam, LParam lParam);
// A window of this process was destroyed under us (its X window is gone).
void ForgetDestroyedWindow(Hwnd hwnd);
// Drops the timers and queued messages of a destroyed window.
void ForgetTimersOf(Hwnd hwnd, std::uint32_t threadId);

}  // namespace plat::detail
