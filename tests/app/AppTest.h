// Shared by the program's tests: a display of the test program's own (the
// frame is found by its title, so two test programs on one display would
// find each other's), a private device root on the simulated network, and
// starting the device's programs.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/DeviceFs.h"
#include "platform/net/NetBackend.h"
#include "platform/registry/Registry.h"
#include "platform/win/Window.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"

namespace apptest {

constexpr char16_t kProgramDir[] = u"\\Program Files\\Bytrove\\";

inline std::string BuildDir() {
  if (const char* env = std::getenv("BYTROVE_BUILD_DIR")) return env;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? n : 0);
  for (int i = 0; i < 3; ++i) path = path.substr(0, path.rfind('/'));  // tests/app/<program>
  return path;
}

inline bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A program that ends with the test program at the latest.
inline pid_t Spawn(const std::string& program, const std::vector<std::string>& args = {}) {
  return testsupport::StartChild(program, args);
}

// The exit status, or -1 when the process did not end in time.
inline int WaitExit(pid_t pid, int ms = 10000) {
  int status = 0;
  bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms);
  if (!ended) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (WaitExit(pid, 5000) < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

// With DISPLAY set, starts an Xvfb of this test program's own (once) and
// points DISPLAY at it; without Xvfb the given display is used. False when
// there is no display at all.
inline bool UsePrivateDisplay() {
  static int state = 0;  // 0 not tried, 1 ready, -1 none
  if (state) return state > 0;
  if (!std::getenv("DISPLAY")) {
    state = -1;
    return false;
  }
  static pid_t server = -1;
  std::string xvfb = "/usr/bin/Xvfb";
  int ready[2];
  if (access(xvfb.c_str(), X_OK) == 0 && pipe(ready) == 0) {
    // Xvfb picks a display number no other server holds and writes it when
    // it accepts connections: no guessed number can meet a stale socket.
    server = Spawn(xvfb, {"-displayfd", std::to_string(ready[1]), "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char chunk[16];
    while (server > 0 && number.find('\n') == std::string::npos && poll(&wait, 1, 10000) > 0) {
      const ssize_t n = read(ready[0], chunk, sizeof chunk);
      if (n <= 0) break;
      number.append(chunk, static_cast<std::size_t>(n));
    }
    close(ready[0]);
    if (number.find('\n') != std::string::npos) {
      setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
      std::atexit([] {
        if (server > 0) kill(server, SIGTERM);
      });
    }
  }
  state = plat::HasDisplay() ? 1 : -1;
  return state > 0;
}

#define APP_REQUIRE_DISPLAY() \
  BYTROVE_REQUIRE(apptest::UsePrivateDisplay(), "no X display (DISPLAY unset or unreachable)")

// A private device root with the program directory, on the simulated
// network.
class DeviceRoot {
 public:
  DeviceRoot() {
    char pattern[] = "/tmp/bytrove-app.XXXXXX";
    root_ = mkdtemp(pattern);
    setenv("BYTROVE_DEVICE_ROOT", root_.c_str(), 1);
    plat::SetDeviceRootForTest(root_);
    plat::ResetRegistryForTest();
    plat::ResetNetBackendForTest();
    plat::SetNetBackendSetting(plat::NetBackendKind::Simulated);
    for (const char16_t* dir : {u"\\Program Files", kProgramDir, u"\\windows", u"\\Windows", u"\\Windows\\StartUp"})
      plat::CreateDirectory(dir);
  }
  ~DeviceRoot() {
    plat::ResetNetBackendForTest();
    plat::ResetRegistryForTest();
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }
  const std::string& Host() const { return root_; }

 private:
  std::string root_;
};

// The device shell of the build, on the current display and device root.
inline pid_t StartShell() {
  pid_t pid = Spawn(BuildDir() + "/platform/shell/bytrove-shell");
  if (pid > 0 && !WaitFor([] { return plat::FindWindow(u"HHTaskBar", u"") != 0; })) Stop(pid);
  return pid;
}

}  // namespace apptest
