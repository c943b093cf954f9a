// bytrove-shell: the device's shell on an X display: the screen's title bar
// with the clock and notification icons, the desktop with the Today screen,
// and the programs of the start-up folder.
#include <X11/Xatom.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/registry/Registry.h"
#include "platform/shell/NotificationHost.h"
#include "platform/shell/StartUp.h"
#include "platform/shell/TitleBar.h"
#include "platform/shell/TodayScreen.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/X11Display.h"

using namespace plat;

namespace {

// The device setting: "ScreenWidth" and "ScreenHeight" under
// "System\Device" (480x640 for the large screen); BYTROVE_SCREEN overrides.
Size DeviceScreenSize() {
  if (const char* env = std::getenv("BYTROVE_SCREEN")) {
    int w = 0, h = 0;
    if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 && h <= 4096) return {w, h};
  }
  RegKey key;
  std::uint32_t w = 0, h = 0;
  if (key.Open(HKEY_LOCAL_MACHINE, u"System\\Device") == ERROR_SUCCESS &&
      RegQueryDword(key.Get(), u"ScreenWidth", &w) == ERROR_SUCCESS &&
      RegQueryDword(key.Get(), u"ScreenHeight", &h) == ERROR_SUCCESS && w > 0 && h > 0 && w <= 4096 && h <= 4096)
    return {static_cast<int>(w), static_cast<int>(h)};
  return {240, 320};
}

void AnnounceScreen(const Size* size) {
  Display* dpy = x11::Dpy();
  x11::XLock lock;
  Atom atom = XInternAtom(dpy, "_BYTROVE_DEVICE_SCREEN", False);
  if (size) {
    long v[2] = {size->cx, size->cy};
    XChangeProperty(dpy, x11::Root(), atom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(v), 2);
  } else {
    XDeleteProperty(dpy, x11::Root(), atom);
  }
  XFlush(dpy);
}

}  // namespace

int main() {
  if (!HasDisplay()) {
    std::fprintf(stderr, "bytrove-shell: no X display (set DISPLAY)\n");
    return 1;
  }
  if (FindWindow(u"HHTaskBar", u"")) {
    std::fprintf(stderr, "bytrove-shell: a device shell already runs on this display\n");
    return 1;
  }
  // SIGTERM and SIGINT end the loop so the screen is handed back cleanly.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::uint32_t mainThread = GetCurrentThreadId();
  PostThreadMessage(mainThread, WM_NULL, 0, 0);  // creates the queue
  std::thread([signals, mainThread] {
    int sig = 0;
    sigwait(&signals, &sig);
    PostThreadMessage(mainThread, WM_QUIT, 0, 0);
  }).detach();

  Size screen = DeviceScreenSize();
  AnnounceScreen(&screen);
  int barHeight = TitleBarHeight();

  shell::TitleBar bar;
  shell::TodayScreen today;
  shell::NotificationHost bubbles;
  if (!bar.Create(screen.cx, barHeight) || !today.Create({0, barHeight, screen.cx, screen.cy}) ||
      !bubbles.Create(screen.cx, barHeight)) {
    std::fprintf(stderr, "bytrove-shell: cannot create the shell's windows\n");
    AnnounceScreen(nullptr);
    return 1;
  }
  shell::RunStartUpShortcuts();

  Msg msg;
  while (GetMessage(msg)) {
    if (msg.hwnd == 0 && msg.message == WM_QUIT) break;
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  AnnounceScreen(nullptr);
  bubbles.Destroy();
  today.Destroy();
  bar.Destroy();
  return 0;
}
