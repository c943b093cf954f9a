// Bytrove: the traffic meter. Ends at once when another instance runs (that
// one shows its main sheet); "-minize" starts without showing it.
#include <signal.h>

#include <cstdio>
#include <thread>

#include "app/CBytrove.h"
#include "app/CBytroveApp.h"
#include "app/FrameIds.h"
#include "platform/win/Message.h"
#include "platform/base/Text.h"
#include "platform/net/ConnMgr.h"

namespace {

// The host's request to end (logout, Ctrl-C) reaches the frame as a message,
// so that the tray icon and the Today item go with the program.
void WatchEndSignals(const sigset_t& signals, plat::Hwnd frame) {
  std::thread([signals, frame] {
    int signal = 0;
    sigwait(&signals, &signal);
    plat::PostMessage(frame, frame::kMsgEndSession, 0, 0);
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  // Taken by the watcher alone, never by the monitor thread.
  sigset_t endSignals;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGINT);
  sigaddset(&endSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

  if (CBytroveApp::HandOverToRunningInstance()) return 0;
  std::u16string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += u' ';
    commandLine += plat::Utf8ToWide(argv[i]);
  }
  plat::ConnMgrStart();  // the host's interfaces are in the registry before the table is filled
  CBytroveApp app;
  if (!app.InitInstance(commandLine)) {
    std::fprintf(stderr, "Bytrove: the main window cannot be created (no display?)\n");
    return 1;
  }
  WatchEndSignals(endSignals, app.Frame()->GetHwnd());
  return app.Run();
}
