// The waited program, its watcher and the Stop.
#include "ToolWatch.h"

#include "ErrorReporting.h"

#include <utility>

namespace kelt {
namespace {

// Keeps the chain of programs being waited for and lets a Stop end the innermost one. Each
// WaitedTool links to the one outside it and tells the watcher of its start and end. A Stop marks
// that wait and signals its session; the wait's End then passes the mark on to the result. A
// separate flag outlives the wait, until the step is over or a new one begins.
ToolWatcher* g_watcher = nullptr;
WaitedTool* g_innermost = nullptr;
std::string g_command;
std::string g_outputFile;
std::string g_stoppedCommand;
bool g_stopped = false;
// The innermost wait that was stopped: its End reports the Stop.
const WaitedTool* g_stoppedWait = nullptr;

} // namespace

void SetToolWatcher(ToolWatcher* watcher) {
  g_watcher = watcher;
}

// An open ToolOutputScope's text takes precedence over the command given here.
WaitedTool::WaitedTool(std::int64_t pid, const std::string& command)
    : m_tool{pid, g_command.empty() ? command : g_command, g_outputFile,
             CurrentRunStep()},
      m_outer(g_innermost), m_viewer(ViewerStarting()) {
  if (m_viewer)
    return;
  g_innermost = this;
  if (g_watcher != nullptr)
    g_watcher->ToolStarted(m_tool);
}

WaitedTool::~WaitedTool() {
  // A wait left early still gives the watcher its end, with a default exit result.
  if (!m_ended)
    End({});
  if (m_viewer)
    return;
  g_innermost = m_outer;
  // The mark is an address, so it must go with the object: a later wait placed at the same address
  // would otherwise count as stopped.
  if (g_stoppedWait == this)
    g_stoppedWait = nullptr;
}

ExitResult WaitedTool::End(ExitResult exit) {
  if (m_ended)
    return exit;
  m_ended = true;
  if (m_viewer)
    return exit;
  const bool stopped = g_stoppedWait == this;
  if (stopped)
    exit.stopped = true;
  if (g_watcher != nullptr)
    g_watcher->ToolEnded(m_tool, exit, stopped);
  return exit;
}

ToolOutputScope::ToolOutputScope(std::string command, std::string file)
    : m_previousCommand(std::exchange(g_command, std::move(command))),
      m_previousFile(std::exchange(g_outputFile, std::move(file))) {}

ToolOutputScope::~ToolOutputScope() {
  g_command = std::move(m_previousCommand);
  g_outputFile = std::move(m_previousFile);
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
  // Copied, so that pid and command do not depend on the wait object during the calls below.
  const WatchedTool tool = g_innermost->Tool();
  // Marked before the signal is sent, so that End finds the mark when the program goes.
  g_stoppedWait = g_innermost;
  g_stopped = true;
  g_stoppedCommand = tool.command;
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

bool StepStopped() {
  return g_stopped;
}

void ClearStepStopped() {
  g_stopped = false;
}

void StepOver() {
  // The command was saved at the Stop, as the wait object may be gone by now.
  if (g_stopped)
    ShowMessage(StoppedMessage(g_stoppedCommand));
  g_stopped = false;
}

std::string StoppedMessage(const std::string& command) {
  return "Stopped: " + command;
}

} // namespace kelt
