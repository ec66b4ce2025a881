// Process-wide access to the launcher port and the null port used before the
// program (or a test) installs a real one.
#include "LauncherPort.h"

#include "CapturedRun.h"

namespace kelt {
namespace {

class NullLauncherPort final : public LauncherPort {
public:
  using LauncherPort::Start;
  StartResult Start(const Command&, WindowStyle, Lifetime) override {
    return {false, 0, "no launcher installed"};
  }
  std::string FindProgram(const std::string&) override { return {}; }
  bool IsAlive(std::int64_t) override { return false; }
  ToolResult WaitForExit(std::int64_t) override {
    return ToolResult::EndUnknown();
  }
  void WaitForStartup(std::int64_t, std::chrono::milliseconds) override {}
  std::vector<TaskEntry> Tasks() override { return {}; }
  std::vector<TopLevelWindow> Windows() override { return {}; }
  KeysResult SendKeys(const std::string&) override {
    return {false, "no launcher installed"};
  }
  // Returning at once cannot make the wait loop of WinLaunch2 spin: Tasks() is empty here, so
  // IsTaskRunning is already false.
  void WaitForChange(const std::vector<std::int64_t>&) override {}
};

// Not owned: nothing here deletes it, so an installed port must outlive its use. Null selects the
// null port.
LauncherPort* g_port = nullptr;

} // namespace

// Defined here because the header only forward-declares CapturedRun, which must be complete to be
// built. Nothing is run.
CapturedRun LauncherPort::RunCaptured(const Command& command,
                                      const std::string&) {
  return {
      ToolResult::NotStarted(command.Text(),
                             "this launcher cannot capture a program's output"),
      {},
      {}};
}

// The function-local static is built on first call, so even a call during static initialization
// gets a usable port.
LauncherPort& Launcher() {
  static NullLauncherPort nullPort;
  return g_port ? *g_port : nullPort;
}

// Passing null brings the null port back.
void SetLauncherPort(LauncherPort* port) {
  g_port = port;
}

} // namespace kelt
