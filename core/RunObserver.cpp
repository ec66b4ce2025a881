// The run observer slot and the step scope the launcher reads.
#include "RunObserver.h"

#include "StepStop.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace kelt {
namespace {

// Reports program runs to one installed observer: the start when an ObservedRun is built, the end
// at the first of End, LeftRunning or destruction. The outermost RunStepScope sets the step and
// session that new reports carry, and its end clears them before the observer hears that the step
// finished. The observer is not owned here, so it must be taken out of the slot before it is
// destroyed.
RunObserver* g_observer = nullptr;
std::int64_t g_lastId = 0;
// Sessions are numbered on from the start time in microseconds, so the
// sessions of two KELT processes on one project do not meet.
std::int64_t g_lastSession =
    std::chrono::duration_cast<std::chrono::microseconds>(
        RunClock::now().time_since_epoch())
        .count();
ChartStep g_step = ChartStep::None;
std::int64_t g_session = 0; // 0 outside a step scope

std::string CurrentDirectory() {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::current_path(ec);
  return ec ? std::string() : dir.string();
}

// Outside a scope each report draws a fresh session: with the last one at 1000, a scope takes 1001
// for its runs and a later lone run gets 1002. A viewer loses the step but keeps the scope's
// session.
RunReport NewReport(const StartRequest& request) {
  RunReport report;
  report.id = ++g_lastId;
  report.session = g_session != 0 ? g_session : ++g_lastSession;
  report.viewer = request.viewer;
  report.step = request.viewer ? ChartStep::None : g_step;
  report.result.command = request.ShownText();
  report.directory = CurrentDirectory();
  report.result.started = RunClock::now();
  return report;
}

} // namespace

void SetRunObserver(RunObserver* observer) {
  g_observer = observer;
}

ObservedRun::ObservedRun(const StartRequest& request)
    : m_report(NewReport(request)),
      m_throughInterpreter(!request.toolLine.empty()) {
  m_report.result.ending = ToolResult::Ending::LeftRunning;
  if (g_observer != nullptr)
    g_observer->RunStarted(m_report);
}

ObservedRun::~ObservedRun() {
  LeftRunning();
}

// The first end wins: once m_ended is set, later calls, the destructor's included, only return the
// stored result.
ToolResult ObservedRun::LeftRunning(std::int64_t pid) {
  if (!m_ended) {
    m_ended = true;
    m_report.result.ending = ToolResult::Ending::LeftRunning;
    m_report.result.ended = RunClock::now();
    if (g_observer != nullptr) {
      g_observer->RunEnded(m_report);
      // Its end is told only to the observer that saw it start.
      if (pid != 0)
        Launcher().NotifyExit(pid, [report = m_report, observer = g_observer](
                                       const ToolResult& exit) {
          if (g_observer == nullptr || g_observer != observer)
            return;
          // Works on a captured copy, since the ObservedRun may be gone when the program exits;
          // the copy keeps the id that pairs both reports.
          RunReport closed = report;
          closed.result = ToolResult::Ended(report.result.command, exit,
                                            report.result.started);
          g_observer->RunEnded(closed);
        });
    }
  }
  return m_report.result;
}

ToolResult ObservedRun::End(const ToolResult& exit) {
  if (!m_ended) {
    m_ended = true;
    m_report.result = ToolResult::Ended(m_report.result.command, exit,
                                        m_report.result.started);
    // Must follow Ended, which clears the error text that ThroughInterpreter may set.
    if (m_throughInterpreter)
      m_report.result = ToolResult::ThroughInterpreter(m_report.result);
    if (g_observer != nullptr)
      g_observer->RunEnded(m_report);
  }
  return m_report.result;
}

ToolResult ObservedRun::FailedToStart(const StartRequest& request,
                                      const std::string& error) {
  RunReport report = NewReport(request);
  report.result =
      ToolResult::NotStarted(std::move(report.result.command), error);
  if (g_observer != nullptr) {
    g_observer->RunStarted(report);
    g_observer->RunEnded(report);
  }
  return report.result;
}

RunStepScope::RunStepScope(ChartStep step) {
  // A session of 0 marks the outermost scope; a nested one changes no globals and reports no
  // finish.
  m_outer = g_session == 0;
  m_step = step;
  if (m_outer) {
    ClearStepStopped();
    g_step = step;
    g_session = ++g_lastSession;
  }
}

RunStepScope::~RunStepScope() {
  if (m_outer) {
    // Cleared before the calls below, so a run started from within them does not join the finished
    // step.
    g_step = ChartStep::None;
    g_session = 0;
    StepOver();
    if (g_observer != nullptr)
      g_observer->StepFinished(m_step, m_failure);
  }
}

ChartStep CurrentRunStep() {
  return g_step;
}

std::int64_t StepSessionNow() {
  return g_session != 0 ? g_session : ++g_lastSession;
}

} // namespace kelt
