// The launcher port: starting programs, waiting for them, looking at running
// tasks and their windows, and typing keys. The platform implements it with
// real processes, /proc, X11 and libxdo; tests plug in a journaling fake
// (tests/support/JournalingLauncher.h).
//
// The rules of the launcher (which module counts as running, when keys are
// typed, what the user is told) live in Launcher.cpp on top of this port; the
// port only does what the machine does.
#pragma once

#include "Command.h"
#include "ToolResult.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelt {

struct CapturedRun; // CapturedRun.h

// Show-window values passed with command lines.
enum class WindowStyle { Normal = 1, Minimized = 2, Maximized = 3 };

struct StartResult {
  bool started = false;
  std::int64_t pid = 0; // valid when started
  std::string error;    // why it did not start
};

// What becomes of a started program when KELT is stopped (a stop signal,
// a broken pipe) before it ends. One KELT waits for is its own to the end:
// it is stopped (terminate, then kill after kStopGrace) and reaped before
// KELT is gone. One left running for the designer (an editor, a viewer not
// waited for) stays. When the designer leaves (File, Exit) both stay.
enum class Lifetime { Waited, LeftRunning };

// How long a stopped program gets to end before it is killed.
inline constexpr std::chrono::seconds kStopGrace{3};

struct TaskEntry {
  std::int64_t pid = 0;
  std::string moduleName; // executable base name without extension
};

struct TopLevelWindow {
  std::int64_t pid = 0; // owning process, 0 when the window does not say
  std::string title;
};

struct KeysResult {
  bool sent = false;
  std::string error; // e.g. why keys cannot be sent without a display
};

class LauncherPort {
public:
  virtual ~LauncherPort() = default;

  // Starts the command in the current directory, asking the window manager
  // for the style; returns at once. The program word is looked up as
  // FindProgram does; a batch file (".bat") runs under the command
  // interpreter without a window. The program is the port's from the
  // moment it exists: its lifetime says whether KELT's end stops it.
  virtual StartResult Start(const Command& command, WindowStyle style,
                            Lifetime lifetime) = 0;
  // A start KELT waits for.
  StartResult Start(const Command& command, WindowStyle style) {
    return Start(command, style, Lifetime::Waited);
  }
  // The program file a command word names: a word with a directory is taken
  // as a path, any other is searched in the PATH directories; names match in
  // any case, with or without ".exe". Empty when there is none.
  virtual std::string FindProgram(const std::string& word) = 0;
  // True while a process started by Start has not ended.
  virtual bool IsAlive(std::int64_t pid) = 0;
  // Waits until a process started by Start ends, with the event loop running
  // and no CPU spent meanwhile: Exited or Signalled, Ended for a process
  // that is not the port's. KELT's end cuts the wait short (Abandoned);
  // once KELT is being stopped (StopWaitedAtEnd), what is left of the
  // program is stopped and reaped first, so such a wait never hands back a
  // program still running.
  virtual ToolResult WaitForExit(std::int64_t pid) = 0;
  // Waits (event loop running) until the process owns a titled top-level
  // window that has the keyboard focus (a shown window gets a moment to take
  // it), has ended, or the timeout has passed: the moment a started program
  // is ready to take keys. Returns at once without a display.
  virtual void WaitForStartup(std::int64_t pid,
                              std::chrono::milliseconds timeout) = 0;
  // This user's running processes (zombies excluded) with their module
  // names: another user's programs on the same machine are theirs, not
  // instances this user could switch to.
  virtual std::vector<TaskEntry> Tasks() = 0;
  // Top-level windows with their titles (titles may be empty); none without
  // a display server.
  virtual std::vector<TopLevelWindow> Windows() = 0;
  // Sends one group of a keystroke script, in the keystroke notation, to the
  // focused window and returns when it has been processed.
  virtual KeysResult SendKeys(const std::string& group) = 0;
  // Waits (event loop running, no polling) until one of the processes may
  // have ended or the list of top-level windows or their titles may have
  // changed. Returns at once when there is nothing it could wait for.
  virtual void WaitForChange(const std::vector<std::int64_t>& pids) = 0;
  // Sends a terminate (or, with kill, a kill) signal to a program Start
  // started and to every process of its session, the program's own
  // descendants that stayed in it. False when the program was not started
  // here or nothing of it is left.
  virtual bool SignalSession(std::int64_t pid, bool kill) {
    (void)pid;
    (void)kill;
    return false;
  }
  // Waits (event loop running, no polling) until no process of the
  // program's session is left or the timeout has passed; true when none is
  // left.
  virtual bool WaitSessionEnd(std::int64_t pid,
                              std::chrono::milliseconds timeout) {
    (void)pid;
    (void)timeout;
    return true;
  }
  // KELT is being stopped (a stop signal, a broken pipe): the programs
  // started to be waited for go with it. From now on a wait that KELT's end
  // cuts short stops and reaps its program, and so does the port's own end
  // for any still running.
  virtual void StopWaitedAtEnd() {}
  // Calls done with the exit of a program Start started, from the event
  // loop once it has ended (at once when it has already). Never called for
  // a program that outlives KELT.
  virtual void NotifyExit(std::int64_t pid,
                          std::function<void(const ToolResult&)> done) {
    (void)pid;
    (void)done;
  }
  // Runs the command in the directory (the current one when empty) to its
  // end, with the event loop running and no CPU spent meanwhile, its
  // standard input empty and its standard output and error captured.
  // The program word is looked up as Start does. A port that cannot
  // capture says so in a result that did not start.
  [[nodiscard]] virtual CapturedRun RunCaptured(const Command& command,
                                                const std::string& directory);
};

// The process-wide launcher port. Until one is installed a null port starts
// nothing ("no launcher installed") and sees no tasks.
LauncherPort& Launcher();
void SetLauncherPort(LauncherPort* port);

} // namespace kelt
