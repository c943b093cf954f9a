// bytrove-monitor: meters the device's connections into the history files
// without the program's windows. Builds the model on the program directory
// "\Program Files\Bytrove\" of the device root and the monitor thread on it,
// then waits for SIGINT or SIGTERM. Open sessions stay in their history
// files' slots at exit and are committed at the next start, as with the
// program itself.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "monitor/CDataCenter.h"
#include "monitor/CTrafficMonitor.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"
#include "platform/net/ConnMgr.h"
#include "platform/net/NetBackend.h"
#include "tariff/CAlarmWatch.h"

namespace {

constexpr char16_t kProgramDir[] = u"\\Program Files\\Bytrove\\";
constexpr time_t kAlarmCheckSeconds = 5;

void PrintHelp() {
  std::printf(
      "usage: bytrove-monitor\n"
      "Meters the device's connections once a second into the history files of\n"
      "\"\\Program Files\\Bytrove\\\" (work directory as \"setup.xml\" says) until\n"
      "SIGINT or SIGTERM. The device root is $BYTROVE_DEVICE_ROOT; the network is\n"
      "the one chosen with \"bytrove-device net backend\".\n"
      "Alarms of the plans and the settings are printed on stdout once each,\n"
      "as \"bytrove-monitor: 提醒: ...\".\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    PrintHelp();
    return std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ? 0 : 2;
  }
  // The signals are taken by sigwait below, never by the monitor thread.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  plat::CreateDirectory(u"\\Program Files");
  if (!plat::CreateDirectory(kProgramDir)) {
    std::fprintf(stderr, "bytrove-monitor: cannot create the program directory under %s\n",
                 plat::DeviceRoot().c_str());
    return 1;
  }
  plat::ConnMgrStart();  // the host's interfaces are in the registry before the table is filled

  auto model = std::make_unique<CDataCenter>(kProgramDir, 0);
  // One line when a history file stops taking writes, one when it takes
  // them again (the sessions wait in memory meanwhile).
  model->SetHistoryNotices([](HistoryNotice notice, const std::u16string& path) {
    const std::string file = plat::WideToUtf8(path);
    switch (notice) {
      case HistoryNotice::kWriteFailed:
        std::fprintf(stderr, "bytrove-monitor: cannot write %s (%s); sessions are kept in memory and retried\n",
                     file.c_str(), plat::WideToUtf8(plat::LastFileError()).c_str());
        break;
      case HistoryNotice::kWriteRecovered:
        std::fprintf(stderr, "bytrove-monitor: %s is written again\n", file.c_str());
        break;
      case HistoryNotice::kSetAside:
        std::fprintf(stderr, "bytrove-monitor: a session of %s with an impossible start time was kept in %s.aside\n",
                     file.c_str(), file.c_str());
        break;
    }
  });
  auto monitor = std::make_unique<CTrafficMonitor>(model.get());
  std::fprintf(stderr, "bytrove-monitor: %d connection(s) on the %s network, device root %s\n",
               model->GetConnectionCount(),
               plat::CurrentNetBackendKind() == plat::NetBackendKind::Simulated ? "simulated" : "host",
               plat::DeviceRoot().c_str());
  for (int i = 0; i < model->GetConnectionCount(); ++i) {
    char16_t name[256] = {};
    if (model->GetConnectionName(i, name, 256) > 0 && model->GetConnectionName(i, name, 256) <= 256)
      std::fprintf(stderr, "  %s\n", plat::WideToUtf8(name).c_str());
  }

  // Between signals the alarms are looked at; each new warning is one line
  // on stdout.
  CAlarmWatch alarms(*model);
  const timespec alarmPause{kAlarmCheckSeconds, 0};
  for (;;) {
    for (const AlarmWarning& w : alarms.Check(plat::Now())) {
      std::printf("bytrove-monitor: 提醒: %s\n", plat::WideToUtf8(w.text).c_str());
      std::fflush(stdout);
    }
    const int signal = sigtimedwait(&stopSignals, nullptr, &alarmPause);
    if (signal == SIGINT || signal == SIGTERM) break;
  }
  monitor.reset();
  model.reset();
  return 0;
}
