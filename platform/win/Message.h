// Message queues: one per UI thread, created on the thread's first call.
// Posts come from any thread or process and wake the loop; a send is
// synchronous inside the process (from another thread it runs on the
// window's thread while the sender waits). Across processes a posted message
// is an X ClientMessage carrying 32-bit values.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/Types.h"

namespace plat {

// Waits for a message of this thread (any window when hwnd is 0). Returns
// false on WM_QUIT, true otherwise. Sent messages and timers are handled
// while waiting; WM_PAINT comes when nothing else is queued.
bool GetMessage(Msg& msg, Hwnd hwnd = 0);
// Like GetMessage without waiting; false when nothing is queued.
bool PeekMessage(Msg& msg, Hwnd hwnd, std::uint32_t flags);
// Adds WM_CHAR after a WM_KEYDOWN of a printable key.
bool TranslateMessage(const Msg& msg);
LResult DispatchMessage(const Msg& msg);

// False when the window does not exist (a stale handle, here or in another
// process) or the display is gone.
bool PostMessage(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);
// Within the process: runs the window procedure and returns its result.
// A window of another process gets the message posted; the result is 0.
LResult SendMessage(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);
// To a thread's queue, by the id GetCurrentThreadId gives.
bool PostThreadMessage(std::uint32_t threadId, std::uint32_t message, WParam wParam, LParam lParam);
std::uint32_t GetCurrentThreadId();
void PostQuitMessage(int exitCode);

// Declares a private message whose parameters are addresses in the
// sender's memory (a menu, a name): posted from another process it would
// carry wild pointers, so it is dropped there and reaches this process's
// windows only from inside the process. Standard messages that carry
// addresses are dropped without a declaration.
void DeclareAddressMessage(std::uint32_t message);

// A number for a message name, equal in every process of the display.
// 0 when the name is empty.
std::uint32_t RegisterWindowMessage(std::u16string_view name);

// Timers: WM_TIMER with wParam = id for a window (replacing a timer of the
// same id), at most one per period and never piling up.
std::uintptr_t SetTimer(Hwnd hwnd, std::uintptr_t id, std::uint32_t milliseconds);
// A timer that may come up to `tolerance` ms late so that it shares a wake
// with other work of the thread instead of waking it alone; its pace stays
// one period on average. For work that no one waits for to the second.
std::uintptr_t SetCoalescableTimer(Hwnd hwnd, std::uintptr_t id, std::uint32_t milliseconds, std::uint32_t tolerance);
bool KillTimer(Hwnd hwnd, std::uintptr_t id);

// Runs the message loop until WM_QUIT; returns its exit code.
int RunMessageLoop();

// A nested loop for modal work: runs until `done` becomes true or WM_QUIT
// arrives (which is put back for the outer loop). Returns false on WM_QUIT.
bool RunModalLoop(const bool& done);

}  // namespace plat
