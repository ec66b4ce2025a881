// The program a step waits for right now: who is told when one starts and
// ends (the tool output window, the headless run), and the Stop that ends it.
//
// The launcher starts every program it waits for through a ToolStart, which
// makes the program the one Stop ends in the same step as it starts it, so
// no event (a message line, a key script, a stop signal) can pass between.
// Stop ends that program and everything it started (its session),
// politely first and by force after kStopGrace; it never touches a program
// KELT did not start. From a Stop until the step is over, the launcher
// starts nothing more, so the step unwinds to the event loop; the files KELT
// writes are all written whole (temporary file and rename), so none is left
// half written.
#pragma once

#include "LauncherPort.h"
#include "RunObserver.h"
#include "StartRequest.h"
#include "StepStop.h"
#include "ToolResult.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace kelt {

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
  // How it ended (Stopped: the user's Stop ended it).
  virtual void ToolEnded(const WatchedTool& tool, const ToolResult& end) = 0;
};

// Installs the watcher (nullptr: none).
void SetToolWatcher(ToolWatcher* watcher);

// One start of a program by the launcher, owned from the moment the
// program exists: the constructor starts it through the launcher port and,
// when it is to be waited for, makes it at once the program Stop ends and
// a stop signal finds. Waits nest (a program waited for while another is):
// Stop ends the innermost. A viewer (StartRequest::viewer) is waited for
// all the same, but neither followed nor stopped: the step's own tool stays
// the one shown.
class ToolStart {
public:
  // Waited for or left running as the request says.
  explicit ToolStart(const StartRequest& request);
  // A start with nothing to say but its command, window and lifetime.
  ToolStart(const Command& command, WindowStyle style, Lifetime lifetime)
      : ToolStart(StartRequest{.command = command,
                               .style = style,
                               .wait = lifetime == Lifetime::Waited}) {}
  ToolStart(const ToolStart&) = delete;
  ToolStart& operator=(const ToolStart&) = delete;
  ~ToolStart();

  bool Started() const { return m_started.started; }
  // Why it did not start.
  const std::string& Error() const { return m_started.error; }
  std::int64_t Pid() const { return m_started.pid; }
  const WatchedTool& Tool() const { return m_tool; }

  // Tells the watcher that the program runs (once).
  void Announce();
  // Waits for the end through the port and gives it, Stopped when the
  // user's Stop ended it; the watcher is told.
  [[nodiscard]] ToolResult Wait();
  // An end seen otherwise (a suite application's instance), told the same
  // way.
  [[nodiscard]] ToolResult End(ToolResult exit);

private:
  StartResult m_started;
  WatchedTool m_tool;
  ToolStart* m_outer = nullptr;
  bool m_registered = false; // the one Stop may end (innermost first)
  bool m_announced = false;
  bool m_ended = false;
};

// True while a program KELT started is waited for and may be stopped.
bool ToolStoppable();
// The command of that program, empty when there is none.
std::string StoppableToolCommand();

// Ends the waited program and every process of its session: terminate, then
// kill what is left after kStopGrace. Returns false when no program was
// waited for (nothing is touched then).
bool StopWaitedTool();

} // namespace kelt
