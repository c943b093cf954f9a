// Thread queues, the message loop, posting, sending and timers.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <map>

#include "platform/base/Text.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"
#include "platform/win/WindowState.h"
#include "platform/win/X11Display.h"

namespace plat {
namespace detail {
namespace {

// g_queues keeps weak references: a queue lives as long as its thread's QueueHolder, or any sender
// holding it. Lookups reject queues that have expired or are marked dead.
std::mutex g_queuesLock;
std::map<std::uint32_t, std::weak_ptr<ThreadQueue>> g_queues;
// Marks the queue dead when its thread ends, so senders stop waiting.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> q;
  ~QueueHolder() {
    if (q) q->dead = true;
  }
};
// Destroyed at thread exit. The queue object itself may outlive the thread while a SentMessage or
// a caller still holds it.
thread_local QueueHolder t_holder;

std::mutex g_tableLock;
// Maps each handle of this process to its record. Each query below walks the whole table under the
// lock and returns copies of the shared pointers, so callers use them without holding the lock.
std::map<Hwnd, RecordPtr> g_table;

}  // namespace

std::mutex& TableLock() { return g_tableLock; }

RecordPtr FindRecord(Hwnd hwnd) {
  std::lock_guard<std::mutex> hold(g_tableLock);
  auto it = g_table.find(hwnd);
  return it == g_table.end() ? nullptr : it->second;
}

void AddRecord(const RecordPtr& record) {
  std::lock_guard<std::mutex> hold(g_tableLock);
  g_table[record->hwnd] = record;
}

void RemoveRecord(Hwnd hwnd) {
  std::lock_guard<std::mutex> hold(g_tableLock);
  g_table.erase(hwnd);
}

std::vector<RecordPtr> RecordsOfThread(std::uint32_t threadId) {
  std::lock_guard<std::mutex> hold(g_tableLock);
  std::vector<RecordPtr> out;
  for (auto& [h, r] : g_table)
    if (r->threadId == threadId) out.push_back(r);
  return out;
}

std::vector<RecordPtr> ChildrenOf(Hwnd hwnd) {
  std::lock_guard<std::mutex> hold(g_tableLock);
  std::vector<RecordPtr> out;
  for (auto& [h, r] : g_table)
    if (r->parent == hwnd) out.push_back(r);
  return out;
}

std::vector<RecordPtr> OwnedBy(Hwnd hwnd) {
  std::lock_guard<std::mutex> hold(g_tableLock);
  std::vector<RecordPtr> out;
  for (auto& [h, r] : g_table)
    if (r->owner == hwnd && r->parent == 0) out.push_back(r);
  return out;
}

// The eventfd is non-blocking so Drain can read until it is empty without stalling.
ThreadQueue::ThreadQueue() { wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

ThreadQueue::~ThreadQueue() {
  if (wakeFd >= 0) close(wakeFd);
}

void ThreadQueue::Wake() {
  // A thread's own post or paint is found before it next waits: only
  // another thread has to be woken.
  if (t_holder.q.get() == this) return;
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
}

// Creates the calling thread's queue on first use and registers it under its thread id. The map is
// locked only for the insertion.
std::shared_ptr<ThreadQueue> CurrentQueue() {
  auto& q = t_holder.q;
  if (!q) {
    q = std::make_shared<ThreadQueue>();
    q->threadId = GetCurrentThreadId();
    std::lock_guard<std::mutex> hold(g_queuesLock);
    g_queues[q->threadId] = q;
  }
  return q;
}

std::shared_ptr<ThreadQueue> QueueOf(std::uint32_t threadId) {
  std::lock_guard<std::mutex> hold(g_queuesLock);
  auto it = g_queues.find(threadId);
  if (it == g_queues.end()) return nullptr;
  auto q = it->second.lock();
  if (!q || q->dead) return nullptr;
  return q;
}

// Appends under the queue lock and wakes after releasing it, so the woken thread does not block on
// the same mutex.
void Push(ThreadQueue& q, const Msg& msg) {
  {
    std::lock_guard<std::mutex> hold(q.m);
    q.posted.push_back(msg);
  }
  q.Wake();
}

void NotePaint(std::uint32_t threadId) {
  if (auto q = QueueOf(threadId)) q->Wake();
}

std::uint64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

// An attached window object takes precedence over a plain procedure, and DefWindowProc handles a
// window that has neither.
LResult CallWindow(const RecordPtr& record, std::uint32_t message, WParam wParam, LParam lParam) {
  if (record->object) return record->object->HandleMessage(message, wParam, lParam);
  if (record->proc) return record->proc(record->hwnd, message, wParam, lParam);
  return DefWindowProc(record->hwnd, message, wParam, lParam);
}

namespace {

// Runs the messages other threads sent to this one.
void RunSent(ThreadQueue& q) {
  // Pops one message at a time and runs the window procedure without the queue lock, so the
  // procedure may post or send to this same queue. A window that no longer exists yields 0. The
  // result is stored before done is set and the sender is woken.
  for (;;) {
    std::shared_ptr<SentMessage> s;
    {
      std::lock_guard<std::mutex> hold(q.m);
      if (q.sent.empty()) return;
      s = q.sent.front();
      q.sent.pop_front();
    }
    RecordPtr r = FindRecord(s->hwnd);
    s->result = r ? CallWindow(r, s->message, s->wParam, s->lParam) : 0;
    s->done = true;
    if (s->sender) s->sender->Wake();
  }
}

// Reads until the non-blocking eventfd reports nothing more, which resets its counter so the next
// poll sleeps.
void Drain(int fd) {
  std::uint64_t v;
  while (read(fd, &v, sizeof v) > 0) {
  }
}

// Waits for anything addressed to this thread, at most timeoutMs (-1: no limit).
void Wait(ThreadQueue& q, int timeoutMs) {
  // Pumps the display before checking the queues and again after polling, so events the connection
  // has already delivered become messages on both sides of the wait.
  x11::Pump();
  {
    std::lock_guard<std::mutex> hold(q.m);
    if (!q.posted.empty() || !q.sent.empty()) return;
  }
  pollfd fds[2];
  int n = 0;
  fds[n++] = {q.wakeFd, POLLIN, 0};
  int xfd = x11::Dpy() ? x11::ConnectionFd() : -1;
  if (xfd >= 0) fds[n++] = {xfd, POLLIN, 0};
  // Wakes for a post or send from another thread, for display traffic, or when the next timer is
  // due. A timeout of -1 waits with no limit.
  poll(fds, n, timeoutMs);
  Drain(q.wakeFd);
  x11::Pump();
}

bool Matches(const Msg& m, Hwnd filter) { return filter == 0 || m.hwnd == filter; }

// Takes the oldest message that matches the filter. Non-matching messages keep their place, and
// without remove the message stays queued, as PeekMessage with PM_NOREMOVE needs.
bool TakePosted(ThreadQueue& q, Msg& msg, Hwnd filter, bool remove) {
  std::lock_guard<std::mutex> hold(q.m);
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!Matches(*it, filter)) continue;
    msg = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  return false;
}

// Gives the first due timer. Otherwise it reports how long until the earliest deadline, measured
// to due + tolerance so a coalescable timer does not wake the thread alone. The same timer still
// fires early, as soon as any other wake finds it due.
bool TakeTimer(ThreadQueue& q, Msg& msg, Hwnd filter, bool remove, int* nextMs) {
  std::uint64_t now = MonotonicMs();
  std::lock_guard<std::mutex> hold(q.m);
  std::uint64_t next = UINT64_MAX;
  for (Timer& t : q.timers) {
    if (filter && t.hwnd != filter) continue;
    if (t.due <= now) {
      msg = Msg{t.hwnd, WM_TIMER, t.id, 0, static_cast<std::uint32_t>(now), {}};
      if (remove) {
        // A coalescable timer that waited for a wake keeps its pace; a late
        // loop gets one WM_TIMER, not a burst of them.
        t.due = t.tolerance ? t.due + t.period : now + t.period;
        if (t.due <= now) t.due = now + t.period;
      }
      return true;
    }
    next = std::min(next, t.due + t.tolerance);
  }
  if (nextMs) *nextMs = next == UINT64_MAX ? -1 : static_cast<int>(next - now);
  return false;
}

// Paint messages are never queued. They are produced from each window's invalid region, and a
// window being destroyed gets none.
bool TakePaint(ThreadQueue& q, Msg& msg, Hwnd filter) {
  for (const RecordPtr& r : RecordsOfThread(q.threadId)) {
    if (filter && r->hwnd != filter) continue;
    std::lock_guard<std::mutex> hold(TableLock());
    if (!r->invalid.IsEmpty() && !r->destroying) {
      msg = Msg{r->hwnd, WM_PAINT, 0, 0, 0, {}};
      return true;
    }
  }
  return false;
}

// Priority order is sent messages, then posted ones, then quit, then timers, then paint. WM_QUIT
// therefore comes only after the posted messages that match the filter, and it ignores the filter.
bool Take(ThreadQueue& q, Msg& msg, Hwnd filter, bool remove, int* nextTimerMs) {
  RunSent(q);
  if (TakePosted(q, msg, filter, remove)) return true;
  {
    std::lock_guard<std::mutex> hold(q.m);
    if (q.quit) {
      msg = Msg{0, WM_QUIT, static_cast<WParam>(q.quitCode), 0, 0, {}};
      if (remove) q.quit = false;
      return true;
    }
  }
  if (TakeTimer(q, msg, filter, remove, nextTimerMs)) return true;
  return TakePaint(q, msg, filter);
}

}  // namespace
}  // namespace detail

using namespace detail;

// The kernel thread id, unique among live threads.
std::uint32_t GetCurrentThreadId() { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

bool GetMessage(Msg& msg, Hwnd hwnd) {
  auto q = CurrentQueue();
  for (;;) {
    int nextTimer = -1;
    // Sleeps only until the next timer deadline (-1 when there is none), then tries again.
    if (Take(*q, msg, hwnd, true, &nextTimer)) return msg.message != WM_QUIT;
    Wait(*q, nextTimer);
  }
}

bool PeekMessage(Msg& msg, Hwnd hwnd, std::uint32_t flags) {
  auto q = CurrentQueue();
  x11::Pump();
  return Take(*q, msg, hwnd, (flags & PM_REMOVE) != 0, nullptr);
}

bool TranslateMessage(const Msg& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  // The key translator stores the character in the high bits of lParam's
  // spare word: see X11Events.cpp. Printable keys only.
  char16_t ch = static_cast<char16_t>((static_cast<std::uint64_t>(msg.lParam) >> 32) & 0xFFFF);
  if (ch == 0) return false;
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> hold(q->m);
  // Pushed to the front so WM_CHAR is the next message taken, before anything posted earlier. The
  // character bits are cleared from its lParam.
  q->posted.push_front(Msg{msg.hwnd, WM_CHAR, ch, msg.lParam & 0xFFFFFFFF, msg.time, msg.pt});
  return true;
}

LResult DispatchMessage(const Msg& msg) {
  if (!msg.hwnd) return 0;
  RecordPtr r = FindRecord(msg.hwnd);
  // Dispatches only to windows of the calling thread. Anything else returns 0 without being
  // delivered.
  if (!r || r->threadId != GetCurrentThreadId()) return 0;
  if (msg.message == kServerDestroyedMessage) {
    ForgetDestroyedWindow(msg.hwnd);
    return 0;
  }
  return CallWindow(r, msg.message, msg.wParam, msg.lParam);
}

bool PostMessage(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
  // A post with no window goes to the caller's own thread queue.
  if (hwnd == 0) return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
  if (RecordPtr r = FindRecord(hwnd)) {
    auto q = QueueOf(r->threadId);
    // The window is in this process, but its thread has ended or never made a queue.
    if (!q) return false;
    Push(*q, Msg{hwnd, message, wParam, lParam, 0, {}});
    return true;
  }
  Display* dpy = x11::Dpy();
  if (!dpy) return false;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = hwnd;
  ev.xclient.message_type = x11::MessageAtom();
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(message);
  // Only 32 bits of each parameter reach the other process.
  ev.xclient.data.l[1] = static_cast<long>(static_cast<std::uint32_t>(wParam));
  ev.xclient.data.l[2] = static_cast<long>(static_cast<std::uint32_t>(lParam));
  // A window whose end the server would have reported takes the post
  // without a round trip; a post that loses the race with its end is lost
  // as it would be a moment later.
  x11::Pump();  // an end the server already reported is taken first
  // A target already known to be alive skips the error trap and its synchronisation.
  if (x11::PostTargetKnownAlive(hwnd)) {
    x11::XLock lock;
    if (!XSendEvent(dpy, hwnd, False, NoEventMask, &ev)) return false;
    XFlush(dpy);
    return true;
  }
  {
    x11::ErrorTrap trap;
    if (!XSendEvent(dpy, hwnd, False, NoEventMask, &ev)) return false;
    if (trap.Failed()) return false;  // the sync flushes the post and reveals a stale target
  }
  // Once a post to it has succeeded, the target is watched so later posts can take the fast path.
  x11::WatchPostTarget(hwnd);
  return true;
}

LResult SendMessage(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
  RecordPtr r = FindRecord(hwnd);
  // The window is not in this process: the message is posted, and the result is always 0.
  if (!r) {
    PostMessage(hwnd, message, wParam, lParam);
    return 0;
  }
  if (r->threadId == GetCurrentThreadId()) return CallWindow(r, message, wParam, lParam);
  auto target = QueueOf(r->threadId);
  if (!target) return 0;
  auto self = CurrentQueue();
  auto s = std::make_shared<SentMessage>();
  s->hwnd = hwnd;
  s->message = message;
  s->wParam = wParam;
  s->lParam = lParam;
  s->sender = self;
  {
    std::lock_guard<std::mutex> hold(target->m);
    target->sent.push_back(s);
  }
  target->Wake();
  // While waiting, run what others send to this thread, so two threads
  // sending to each other do not lock up.
  while (!s->done) {
    RunSent(*self);
    if (s->done) break;
    // Gives up once the target thread's queue is gone. The 50 ms poll bounds how long a sender
    // waits before noticing that.
    if (!QueueOf(r->threadId)) return 0;  // the window's thread ended
    pollfd fd{self->wakeFd, POLLIN, 0};
    poll(&fd, 1, 50);
    Drain(self->wakeFd);
  }
  return s->result;
}

bool PostThreadMessage(std::uint32_t threadId, std::uint32_t message, WParam wParam, LParam lParam) {
  // A thread posting to itself creates its queue if needed. Another thread must already have one.
  auto q = threadId == GetCurrentThreadId() ? CurrentQueue() : QueueOf(threadId);
  if (!q) return false;
  Push(*q, Msg{0, message, wParam, lParam, 0, {}});
  return true;
}

// Only a flag, not a queued message. Take reports it after the posted messages, and a second call
// only overwrites the exit code.
void PostQuitMessage(int exitCode) {
  auto q = CurrentQueue();
  {
    std::lock_guard<std::mutex> hold(q->m);
    q->quit = true;
    q->quitCode = exitCode;
  }
  q->Wake();
}

std::uint32_t RegisterWindowMessage(std::u16string_view name) {
  if (name.empty()) return 0;
  std::string key = "_BYTROVE_MSG_" + WideToUtf8(name);
  if (x11::Dpy()) {
    Atom a = x11::AtomOf(key.c_str());
    // Atoms below 0x4000 map into 0xC000..0xFFFF, the same in every process sharing the display
    // server.
    if (a != 0 && a < 0x4000) return kFirstRegisteredMessage + static_cast<std::uint32_t>(a);
  }
  // Without a display (or with an unusually busy server) a hash of the
  // name still gives every process the same number.
  std::uint32_t h = 2166136261u;
  // A 32-bit multiply-xor hash of the prefixed key, reduced into the same range. Two names may
  // collide.
  for (unsigned char c : key) h = (h ^ c) * 16777619u;
  return kFirstRegisteredMessage + (h % 0x4000);
}

std::uintptr_t SetTimer(Hwnd hwnd, std::uintptr_t id, std::uint32_t milliseconds) {
  return SetCoalescableTimer(hwnd, id, milliseconds, 0);
}

std::uintptr_t SetCoalescableTimer(Hwnd hwnd, std::uintptr_t id, std::uint32_t milliseconds, std::uint32_t tolerance) {
  std::shared_ptr<ThreadQueue> q;
  if (hwnd) {
    RecordPtr r = FindRecord(hwnd);
    if (!r) return 0;
    q = QueueOf(r->threadId);
  } else {
    q = CurrentQueue();
  }
  if (!q) return 0;
  // A zero period would leave the timer due on every pass and keep paint from ever being taken.
  if (milliseconds == 0) milliseconds = 1;
  {
    std::lock_guard<std::mutex> hold(q->m);
    // Thread timers given id 0 get one more than the largest thread timer id: with ids 1 and 4
    // set, the new id is 5.
    if (hwnd == 0 && id == 0) {
      id = 1;
      for (const Timer& t : q->timers)
        if (t.hwnd == 0 && t.id >= id) id = t.id + 1;
    }
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // A timer with the same window and id is replaced, which restarts its first deadline from now.
    Timer t{hwnd, id, milliseconds, MonotonicMs() + milliseconds, tolerance};
    if (it != q->timers.end())
      *it = t;
    else
      q->timers.push_back(t);
  }
  q->Wake();
  return id;
}

bool KillTimer(Hwnd hwnd, std::uintptr_t id) {
  std::shared_ptr<ThreadQueue> q;
  if (hwnd) {
    RecordPtr r = FindRecord(hwnd);
    q = r ? QueueOf(r->threadId) : nullptr;
  } else {
    q = CurrentQueue();
  }
  if (!q) return false;
  std::lock_guard<std::mutex> hold(q->m);
  auto it = std::remove_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  bool found = it != q->timers.end();
  // Removes every timer with that window and id and reports whether there was one.
  q->timers.erase(it, q->timers.end());
  return found;
}

int RunMessageLoop() {
  Msg msg;
  while (GetMessage(msg)) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return static_cast<int>(msg.wParam);
}

bool RunModalLoop(const bool& done) {
  Msg msg;
  while (!done) {
    if (!GetMessage(msg)) {
      // Puts the quit back on the queue so the outer loop also receives it with the same exit
      // code.
      PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop ends too
      return false;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return true;
}

namespace detail {
// Drops the window's timers and the messages still posted to it, so nothing reaches a handle that
// is gone.
void ForgetTimersOf(Hwnd hwnd, std::uint32_t threadId) {
  auto q = QueueOf(threadId);
  if (!q) return;
  std::lock_guard<std::mutex> hold(q->m);
  std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd; });
  std::erase_if(q->posted, [&](const Msg& m) { return m.hwnd == hwnd; });
}
}  // namespace detail

}  // namespace plat
