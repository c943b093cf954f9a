// Cardinal properties that are read often and change seldom (the screen's
// size on the root, the title bar's free part): each is read from the
// server once and kept until the server reports a change of it.
#include <X11/Xlib.h>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/win/X11Display.h"

namespace plat::x11 {

namespace {

struct Kept {
  bool known = false;    // read after the last reported change
  bool present = false;  // the window had the property then
  std::vector<long> values;
};

std::mutex g_lock;
std::map<std::pair<::Window, Atom>, Kept> g_kept;
std::uint64_t g_changes = 0;  // reports of a change so far

void ForgetChanged(XEvent& ev) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (ev.type == PropertyNotify) {
    auto it = g_kept.find({ev.xproperty.window, ev.xproperty.atom});
    if (it == g_kept.end()) return;
    ++g_changes;
    it->second.known = false;
  } else if (ev.type == DestroyNotify && ev.xdestroywindow.window == ev.xany.window) {
    // The server may give a gone window's id to a new one.
    const ::Window gone = ev.xdestroywindow.window;
    if (std::erase_if(g_kept, [gone](const auto& k) { return k.first.first == gone; }) > 0) ++g_changes;
  }
}

}  // namespace

bool GetKeptCardinalProperty(::Window w, const char* atomName, long* values, int count) {
  if (!Dpy() || !w || count <= 0) return false;
  static std::once_flag watching;
  std::call_once(watching, [] { AddEventWatcher(ForgetChanged); });
  const Atom atom = AtomOf(atomName);
  Pump();  // a change the server already reported is taken first
  std::uint64_t changes = 0;
  bool watched = false;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto [it, added] = g_kept.try_emplace({w, atom});
    Kept& k = it->second;
    if (k.known && k.values.size() == static_cast<std::size_t>(count)) {
      for (int i = 0; i < count; ++i) values[i] = k.values[i];
      return k.present;
    }
    watched = !added;
    changes = g_changes;
  }
  // The entry exists before the window is watched and read, so a change
  // reported in between is counted and what was read is not kept.
  if (!watched && !SelectMoreEvents(w, PropertyChangeMask | StructureNotifyMask)) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_kept.erase({w, atom});
    return false;
  }
  std::vector<long> read(static_cast<std::size_t>(count), 0);
  const bool present = GetCardinalProperty(w, atomName, read.data(), count);
  for (int i = 0; i < count; ++i) values[i] = read[i];
  std::lock_guard<std::mutex> hold(g_lock);
  if (changes == g_changes) {
    Kept& k = g_kept[{w, atom}];
    k.known = true;
    k.present = present;
    k.values = std::move(read);
  }
  return present;
}

}  // namespace plat::x11
