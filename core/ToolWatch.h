// The program a step waits for right now: who is told when one starts and
// ends (the tool output window, the headless run), and the Stop that ends it.
//
// The launcher opens a WaitedTool for every program it starts and waits
// for. Stop ends that program and everything it started (its session),
// politely first and by force after kStopGrace; it never touches a program
// KELT did not start. From a Stop until the step is over, the launcher
// starts nothing more, so the step unwinds to the event loop; the files KELT
// writes are all written whole (temporary file and rename), so none is left
// half written.
#pragma once

#include "LauncherPort.h"
#include "RunObserver.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace kelt {

// How long a stopped program gets to end before it is killed.
inline constexpr std::chrono::seconds kStopGrace{3};

struct WatchedTool {
  std::int64_t pid = 0;
  std::string command;    // as the user sees it ("snl cpu.1 > snl.log")
  std::string outputFile; // where its output goes; empty: it writes none
  ChartStep step = ChartStep::None; // the step it runs for
};

class ToolWatcher {
public:
  virtual ~ToolWatcher() = default;
  virtual void ToolStarted(const WatchedTool& tool) = 0;
  // stopped: the user's Stop ended it.
  virtual void ToolEnded(const WatchedTool& tool, const ExitResult& exit,
                         bool stopped) = 0;
};

// Installs the watcher (nullptr: none).
void SetToolWatcher(ToolWatcher* watcher);

// While it lives, the program is the one Stop ends and the watcher follows.
// Waits nest (a program waited for while another is): Stop ends the
// innermost. A viewer (started in a ViewerScope) is waited for all the same,
// but neither followed nor stopped: the step's own tool stays the one shown.
class WaitedTool {
public:
  WaitedTool(std::int64_t pid, const std::string& command);
  WaitedTool(const WaitedTool&) = delete;
  WaitedTool& operator=(const WaitedTool&) = delete;
  ~WaitedTool();
  const WatchedTool& Tool() const { return m_tool; }
  // The program's end, as the wait saw it; returns it marked when stopped.
  ExitResult End(ExitResult exit);

private:
  WatchedTool m_tool;
  WaitedTool* m_outer = nullptr;
  bool m_ended = false;
  bool m_viewer = false;
};

// While a scope lives, the programs started are shown under this text and
// write their output into the file (a batch run: the tool's line and its
// redirection, not the batch file).
class ToolOutputScope {
public:
  ToolOutputScope(std::string command, std::string file);
  ToolOutputScope(const ToolOutputScope&) = delete;
  ToolOutputScope& operator=(const ToolOutputScope&) = delete;
  ~ToolOutputScope();

private:
  std::string m_previousCommand;
  std::string m_previousFile;
};

// True while a program KELT started is waited for and may be stopped.
bool ToolStoppable();
// The command of that program, empty when there is none.
std::string StoppableToolCommand();

// Ends the waited program and every process of its session: terminate, then
// kill what is left after kStopGrace. Returns false when no program was
// waited for (nothing is touched then).
bool StopWaitedTool();

// True from a Stop until the step is over.
bool StepStopped();
// A step begins: forgets the Stop of the last one.
void ClearStepStopped();
// A step is over: after a Stop the message line says so (whatever the
// step's own exits restored), and the Stop is forgotten.
void StepOver();

// "Stopped: snl cpu.1 > snl.log" - what the message line shows.
std::string StoppedMessage(const std::string& command);

} // namespace kelt
