// Private Xvfb for tests.
#include "XvfbServer.h"

#include "core/LauncherPath.h"
#include "tests/support/Environment.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace kelt::test {
namespace {
// Runs an Xvfb child process, and a window manager on it when asked, with DISPLAY pointing at the
// server. Start forks the server, reads the display number it reports over a pipe, sets DISPLAY,
// and only then starts the manager, which finds the screen through that variable. Each of the two
// waits has its own 20 second limit. The destructor stops the manager, then the server, and puts
// DISPLAY back. This pointer does not own the server, so it must be cleared before that object
// goes away; MissingDesktop reads it to tell whether a test can run.
XvfbServer* g_display = nullptr;
}

XvfbServer* TestDisplay() {
  return g_display;
}
void SetTestDisplay(XvfbServer* server) {
  g_display = server;
}

std::string MissingDesktop(bool keys) {
  // A missing server is reported before a missing xdotool. Program() only picks the wording here:
  // even an installed Xvfb does not help if none was registered.
  if (TestDisplay() == nullptr)
    return XvfbServer::Program().empty() ? "Xvfb is not installed"
                                         : "the test has no Xvfb";
  if (keys && FindOnPath("xdotool").empty())
    return "xdotool is not installed";
  return {};
}

bool EndToEndRequired() {
  const char* required = std::getenv("KELT_E2E_REQUIRED");
  // Only the exact text "1" counts; unset, empty or "true" all leave the tests free to skip.
  return required != nullptr && std::string(required) == "1";
}

std::string XvfbServer::Program() {
  return FindOnPath("Xvfb");
}

bool XvfbServer::Start(std::string& error) {
  const std::string program = Program();
  if (program.empty()) {
    error = "Xvfb is not installed";
    return false;
  }
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the server except for the copy made on descriptor 3.
  // If exec fails, the child's exit closes that copy too and the parent sees end of file.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // The screen's size: KELT_E2E_SCREEN ("1920x1080") where a test asks
  // for one.
  const char* size = std::getenv("KELT_E2E_SCREEN");
  // Unset and empty both give 1280x1024. The depth is added here, so the variable holds width and
  // height only: "1920x1080" becomes "1920x1080x24".
  const std::string screen =
      (size != nullptr && *size != '\0' ? std::string(size) : "1280x1024") +
      "x24";
  // argv below points into these strings, so they must live until exec; both are built before the
  // fork, leaving the child nothing to allocate.
  std::string args[] = {program,   "-displayfd", "3",    "-nolisten", "tcp",
                        "-screen", "0",          screen, "-noreset"};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(),
                  args[3].data(), args[4].data(), args[5].data(),
                  args[6].data(), args[7].data(), args[8].data(),
                  nullptr};
  m_pid = ::fork();
  if (m_pid == 0) {
    // The server goes with the test program, also when that is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (pipeFds[1] == 3) {
      ::fcntl(3, F_SETFD, 0); // dup2 onto itself would keep close-on-exec
    } else {
      ::dup2(pipeFds[1], 3); // -displayfd 3
    }
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (m_pid < 0) {
    // Zero is the one value for "no child", which Running() and the destructor test for.
    m_pid = 0;
    ::close(pipeFds[0]);
    error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The number may arrive in pieces, and only the newline proves it complete: "9" followed by
  // "9\n" is display 99.
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is worked out anew on each pass, so partial reads cannot stretch the limit.
    pollfd wait{pipeFds[0], POLLIN, 0};
    if (left.count() <= 0 ||
        ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
      break;
    }
    char buffer[32];
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    // Zero is end of file: the parent has closed its own write end, so a server that dies early
    // ends the wait at once.
    if (got <= 0) {
      break;
    }
    number.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  if (number.find('\n') == std::string::npos) {
    error = "Xvfb did not report a display";
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    // The child has been reaped, so its pid must not be signalled again by the destructor.
    m_pid = 0;
    return false;
  }
  number.resize(number.find('\n'));
  m_display = ":" + number;
  // Saved before it is overwritten; the flag tells the destructor whether to set the old value or
  // unset the variable.
  if (const char* old = std::getenv("DISPLAY")) {
    m_hadDisplay = true;
    m_oldDisplay = old;
  }
  kelt::test::SetEnvironment("DISPLAY", m_display.c_str());
  const char* manager = std::getenv("KELT_E2E_WINDOW_MANAGER");
  // A failure here leaves the server running and DISPLAY changed; the destructor undoes both.
  if (manager != nullptr && *manager != '\0' &&
      !StartWindowManager(manager, error)) {
    return false;
  }
  return true;
}

bool XvfbServer::StartWindowManager(const std::string& name,
                                    std::string& error) {
  const std::string program = FindOnPath(name);
  if (program.empty()) {
    error = name + " is not installed";
    return false;
  }
  // The manager runs its start-up command once it manages the screen; that
  // command creates a file we wait for.
  char pattern[] = "/tmp/kelt-wm-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    error = std::string("mkdtemp: ") + std::strerror(errno);
    return false;
  }
  const std::string directory = pattern;
  const std::string ready = directory + "/ready";
  // The watch is in place before the fork, so the ready file cannot appear unnoticed between a
  // check and the poll.
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0 ||
      ::inotify_add_watch(watch, directory.c_str(), IN_CREATE) < 0) {
    error = std::string("inotify: ") + std::strerror(errno);
    if (watch >= 0)
      ::close(watch);
    std::filesystem::remove_all(directory);
    return false;
  }
  std::string args[] = {program, "--startup", "touch " + ready};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};
  m_wmPid = ::fork();
  if (m_wmPid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  bool up = false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The file is tested before each poll, which also covers a manager that was quick. After a
  // failed fork the loop is skipped and `up` stays false.
  while (m_wmPid > 0 && !(up = ::access(ready.c_str(), F_OK) == 0)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{watch, POLLIN, 0};
    if (left.count() <= 0 ||
        ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
      break;
    }
    char events[4096];
    // Reading empties the queue; otherwise the next poll would return at once and the loop would
    // spin.
    const ssize_t got = ::read(watch, events, sizeof events);
    (void)got; // the events only wake us: the file test decides
  }
  ::close(watch);
  std::filesystem::remove_all(directory);
  if (!up) {
    error = name + " did not start managing the screen";
    if (m_wmPid > 0) {
      ::kill(m_wmPid, SIGKILL);
      ::waitpid(m_wmPid, nullptr, 0);
    }
    m_wmPid = 0;
    return false;
  }
  m_windowManager = name;
  return true;
}

XvfbServer::~XvfbServer() {
  // The manager is a client of the server, so it is ended and reaped while its display still
  // exists.
  if (m_wmPid > 0) {
    ::kill(m_wmPid, SIGTERM);
    ::waitpid(m_wmPid, nullptr, 0);
  }
  if (m_pid <= 0) {
    return;
  }
  ::kill(m_pid, SIGTERM);
  ::waitpid(m_pid, nullptr, 0);
  if (m_hadDisplay) {
    kelt::test::SetEnvironment("DISPLAY", m_oldDisplay.c_str());
  } else {
    kelt::test::UnsetEnvironment("DISPLAY");
  }
}

} // namespace kelt::test
