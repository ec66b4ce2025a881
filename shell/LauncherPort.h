// The launcher port: starting programs, waiting for them, looking at running
// tasks and their windows, and typing keys. The platform implements it with
// real processes, /proc, X11 and libxdo; tests may plug in a journaling fake.
#pragma once

#include "Command.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelt {

enum class WindowStyle { Normal = 1, Minimized = 2, Maximized = 3 };

struct StartResult {
  bool started = false;
  std::int64_t pid = 0;    // valid when started
  std::string error;       // why it did not start
};

struct ExitResult {
  bool exited = false;     // false when the process was unknown
  int exitCode = 0;
  bool crashed = false;
};

struct TaskEntry {
  std::int64_t pid = 0;
  std::string moduleName; // executable base name without extension
};

struct TopLevelWindow {
  std::int64_t pid = 0;
  std::string title;
};

struct KeysResult {
  bool sent = false;
  std::string error;       // e.g. why keys cannot be sent without a display
};

class LauncherPort {
public:
  virtual ~LauncherPort() = default;

  // Starts the command in the current directory, asking the window manager
  // for the style; returns at once.
  virtual StartResult Start(const Command& command, WindowStyle style) = 0;
  // True while the started process has not ended.
  virtual bool IsAlive(std::int64_t pid) = 0;
  // Waits until the process ends, with the event loop running and no CPU
  // spent meanwhile.
  virtual ExitResult WaitForExit(std::int64_t pid) = 0;
  virtual std::vector<TaskEntry> Tasks() = 0;
  virtual std::vector<TopLevelWindow> Windows() = 0;
  // Sends one group of a keystroke script to the focused window and returns
  // when it has been processed.
  virtual KeysResult SendKeys(const std::string& group) = 0;
  // Returns once no task of the module owns a titled top-level window any
  // more, without polling.
  virtual void WaitWhileModuleRuns(const std::string& moduleName) = 0;
};

LauncherPort& Launcher();
void SetLauncherPort(LauncherPort* port);

} // namespace kelt
