// Other programs' windows this process posts to. The first post to one
// waits for the server's word that the window exists; after that the server
// reports the window's end, and posts go out without a round trip (the
// Today exchange posts every two seconds).
#include <X11/Xlib.h>

#include <mutex>
#include <set>

#include "platform/win/X11Display.h"

namespace plat::x11 {

namespace {

std::mutex g_lock;
std::set<::Window> g_alive;

void ForgetEnded(XEvent& ev) {
  if (ev.type != DestroyNotify) return;
  std::lock_guard<std::mutex> hold(g_lock);
  g_alive.erase(ev.xdestroywindow.window);
}

}  // namespace

bool PostTargetKnownAlive(::Window w) {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_alive.count(w) != 0;
}

bool WatchPostTarget(::Window w) {
  static std::once_flag watching;
  std::call_once(watching, [] { AddEventWatcher(ForgetEnded); });
  if (!SelectMoreEvents(w, StructureNotifyMask)) return false;
  std::lock_guard<std::mutex> hold(g_lock);
  g_alive.insert(w);
  return true;
}

}  // namespace plat::x11
