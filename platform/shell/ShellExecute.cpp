/*
 * Turns a link or a device program path into a host argv and starts it detached through a double
 * fork, reporting whether the final program started. http and https links go to the browser
 * command, mailto links to the first mail program found, and anything else to a host path that
 * must be executable. A hook set by SetShellExecuteHookForTest receives the argv instead of any
 * process being started.
 */
#include "platform/shell/ShellExecute.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"

extern char** environ;

namespace plat {
namespace {

ShellExecuteHook g_hook = nullptr;

bool StartsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// Starts argv detached: a middle child starts it and ends at once, so the
// caller never keeps a zombie.
bool Spawn(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  if (g_hook) return g_hook(argv);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipefd[2];
  // O_CLOEXEC keeps the write end out of the started program, so the read below sees end of file
  // once the middle child exits.
  if (pipe2(pipefd, O_CLOEXEC) != 0) return false;
  pid_t middle = fork();
  if (middle < 0) {
    close(pipefd[0]);
    close(pipefd[1]);
    return false;
  }
  if (middle == 0) {
    close(pipefd[0]);
    // The grandchild leaves the caller's session, and once the middle child exits it is
    // reparented, so the caller never has to reap it.
    setsid();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    char ok = rc == 0 ? 1 : 0;
    [[maybe_unused]] ssize_t n = write(pipefd[1], &ok, 1);
    _exit(0);
  }
  close(pipefd[1]);
  char ok = 0;
  // A middle child that dies before writing closes the pipe; read then returns 0 and the result is
  // false.
  bool started = read(pipefd[0], &ok, 1) == 1 && ok == 1;
  close(pipefd[0]);
  waitpid(middle, nullptr, 0);
  return started;
}

// Whether a program of that name is on the PATH.
bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs(path);
  // Going up to size() keeps a trailing empty entry in the loop; empty entries, such as the middle
  // one in "/bin::/usr/bin", are skipped rather than read as the current directory.
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(at, end - at);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// The mail program for a "mailto:" URL: BYTROVE_MAIL, else xdg-email, else
// xdg-open; empty when there is none.
std::string MailProgram() {
  const char* mail = std::getenv("BYTROVE_MAIL");
  if (mail && *mail) return mail;
  for (const char* candidate : {"xdg-email", "xdg-open"})
    if (OnPath(candidate)) return candidate;
  return {};
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> out;
  std::u16string current;
  bool quoted = false, any = false;
  for (char16_t c : line) {
    // Quotes are dropped but mark an argument, so a"b c"d gives the single argument ab cd and ""
    // gives an empty argument.
    if (c == u'"') {
      quoted = !quoted;
      any = true;
    } else if ((c == u' ' || c == u'\t') && !quoted) {
      if (any) out.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) out.push_back(current);
  return out;
}

bool ShellExecuteEx(std::u16string_view file, std::u16string_view parameters) {
  std::vector<std::string> argv;
  if (StartsWithNoCase(file, u"http://") || StartsWithNoCase(file, u"https://")) {
    const char* browser = std::getenv("BYTROVE_BROWSER");
    argv.push_back(browser && *browser ? browser : "xdg-open");
    argv.push_back(WideToUtf8(file));
    return Spawn(argv);
  }
  if (StartsWithNoCase(file, u"mailto:")) {
    // The phone writes "MailTo:"; the mail programs here want the URL's
    // own lower-case scheme.
    std::u16string_view address = file.substr(7);
    std::string program = MailProgram();
    // A bare "mailto:" with no address is refused.
    if (address.empty() || program.empty()) return false;
    argv.push_back(program);
    argv.push_back("mailto:" + WideToUtf8(address));
    return Spawn(argv);
  }
  std::string host;
  // The device path must map to a host file the caller may execute.
  if (file.empty() || !DeviceToHostPath(file, host) || access(host.c_str(), X_OK) != 0) return false;
  argv.push_back(host);
  for (const auto& p : SplitCommandLine(parameters)) argv.push_back(WideToUtf8(p));
  return Spawn(argv);
}

void SetShellExecuteHookForTest(ShellExecuteHook hook) { g_hook = hook; }

}  // namespace plat
