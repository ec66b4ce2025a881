// The waited program, its watcher and the Stop.
#include "ToolWatch.h"

#include "ErrorReporting.h"

namespace kelt {
namespace {

ToolWatcher* g_watcher = nullptr;
ToolStart* g_innermost = nullptr;
// The innermost wait that was stopped: its end reports the Stop.
const ToolStart* g_stoppedWait = nullptr;

} // namespace

void SetToolWatcher(ToolWatcher* watcher) {
  g_watcher = watcher;
}

ToolStart::ToolStart(const StartRequest& request)
    : m_started(StartAsRequested(request)), m_tool{m_started.pid,
                                                   request.ShownText(),
                                                   request.outputFile,
                                                   CurrentRunStep()} {
  // Nothing may run between the start and this: a stop signal handled by
  // the next event must find the program.
  if (!m_started.started || !request.wait || request.viewer)
    return;
  m_registered = true;
  m_outer = g_innermost;
  g_innermost = this;
}

ToolStart::~ToolStart() {
  if (!m_registered)
    return;
  if (!m_ended)
    (void)End(ToolResult::EndUnknown());
  g_innermost = m_outer;
  if (g_stoppedWait == this)
    g_stoppedWait = nullptr;
}

void ToolStart::Announce() {
  if (!m_registered || m_announced)
    return;
  m_announced = true;
  if (g_watcher != nullptr)
    g_watcher->ToolStarted(m_tool);
}

ToolResult ToolStart::Wait() {
  return End(Launcher().WaitForExit(m_started.pid));
}

ToolResult ToolStart::End(ToolResult exit) {
  if (m_ended || !m_registered)
    return exit;
  m_ended = true;
  if (g_stoppedWait == this)
    exit.ending = ToolResult::Ending::Stopped;
  if (m_announced && g_watcher != nullptr)
    g_watcher->ToolEnded(m_tool, exit);
  return exit;
}

bool ToolStoppable() {
  // A wait already stopped cannot be stopped again, so a second Stop returns false.
  return g_innermost != nullptr && g_stoppedWait != g_innermost;
}

std::string StoppableToolCommand() {
  return g_innermost != nullptr ? g_innermost->Tool().command : std::string();
}

bool StopWaitedTool() {
  if (!ToolStoppable())
    return false;
  const WatchedTool tool = g_innermost->Tool();
  g_stoppedWait = g_innermost;
  MarkStepStopped(tool.command);
  ShowMessage("Stopping: " + tool.command);
  // The session is the program and what it started; a program that ignores
  // the request is killed once the grace time has passed.
  Launcher().SignalSession(tool.pid, false);
  if (!Launcher().WaitSessionEnd(tool.pid, kStopGrace)) {
    Launcher().SignalSession(tool.pid, true);
    Launcher().WaitSessionEnd(tool.pid, kStopGrace);
  }
  ShowMessage(StoppedMessage(tool.command));
  return true;
}

} // namespace kelt
