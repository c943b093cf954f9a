// Bytrove: the traffic meter. Ends at once when another instance runs (that
// one shows its main sheet); "-minize" starts without showing it.
#include <cstdio>

#include "app/CBytroveApp.h"
#include "platform/base/Text.h"
#include "platform/net/ConnMgr.h"

int main(int argc, char** argv) {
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
  return app.Run();
}
