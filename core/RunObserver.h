// Who is told about the programs KELT starts. The launcher reports each
// run's start and end (its ToolResult, with the directory it ran in) to the
// one installed observer; without one nobody is told, and the launcher's
// callers still get the result. The step a run belongs to comes from the
// scope the button that started it opened.
#pragma once

#include "Command.h"
#include "LauncherPort.h"
#include "ToolResult.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace kelt {

// The steps of the flow chart a run may belong to.
enum class ChartStep {
  None = -1, // started outside any flow step
  DesignEntry = 0,
  FunctionalSimulation,
  Implementation,
  TimingSimulation,
  Download,
};
inline constexpr int kChartStepCount = 5;

struct RunReport {
  std::int64_t id = 0;      // pairs a run's start with its end
  std::int64_t session = 0; // the runs of one button press share it
  ChartStep step = ChartStep::None;
  std::string directory; // working directory when it started
  // The command as the user sees it and its start time from the start on;
  // at the end, how it ended.
  ToolResult result;
  // Started only to show the designer a result (Notepad on a log): not a
  // run of the step, whatever scope it was started in.
  bool viewer = false;
};

class RunObserver {
public:
  virtual ~RunObserver() = default;
  virtual void RunStarted(const RunReport& run) = 0;
  virtual void RunEnded(const RunReport& run) = 0;
  // A button's step is over (its dialog closed, its runs ended or left).
  virtual void StepFinished(ChartStep /*step*/) {}
};

// Installs the observer (nullptr: none).
void SetRunObserver(RunObserver* observer);

// One observed run, opened by the launcher right after it started a program.
// End reports the exit of a waited run and gives its result; a run never
// ended is reported, when the value goes, as left running.
class ObservedRun {
public:
  explicit ObservedRun(const Command& command);
  ObservedRun(const ObservedRun&) = delete;
  ObservedRun& operator=(const ObservedRun&) = delete;
  ~ObservedRun();
  ToolResult End(const ToolResult& exit);
  // Not waited for: reported as left running at once and, given the
  // program's pid, once more when it ends (the designer closes it), with
  // that end, as a waited run.
  ToolResult LeftRunning(std::int64_t pid = 0);

  // A program that could not be started: reported at once, start and end.
  static ToolResult FailedToStart(const Command& command,
                                  const std::string& error);
  // The command text a run of the command reports (a batch run's tool line
  // while a RunTextScope lives).
  static std::string ReportedText(const Command& command);

private:
  RunReport m_report;
  bool m_ended = false;
  bool m_throughInterpreter = false; // started under a RunTextScope
};

// While a scope lives, runs belong to its step and share one session.
// Nested scopes keep the outer one.
class RunStepScope {
public:
  explicit RunStepScope(ChartStep step);
  RunStepScope(const RunStepScope&) = delete;
  RunStepScope& operator=(const RunStepScope&) = delete;
  ~RunStepScope();

private:
  bool m_outer = false;
  ChartStep m_step = ChartStep::None;
};

// While a scope lives, runs report this text in place of their own command:
// a batch run names the tool line, not the batch file, and its end is read
// as the tool's (ToolResult::ThroughInterpreter).
class RunTextScope {
public:
  explicit RunTextScope(std::string text);
  RunTextScope(const RunTextScope&) = delete;
  RunTextScope& operator=(const RunTextScope&) = delete;
  ~RunTextScope();

private:
  std::string m_previous;
};

// While a scope lives, the programs started only show the designer what a
// tool made (Notepad on a log or report): they are not the step's tool.
// Their runs belong to no step, the tool output does not follow them, and
// Stop does not end them (the designer closes them).
class ViewerScope {
public:
  ViewerScope();
  ViewerScope(const ViewerScope&) = delete;
  ViewerScope& operator=(const ViewerScope&) = delete;
  ~ViewerScope();

private:
  bool m_outer = false;
};

// True while a ViewerScope lives.
bool ViewerStarting();

// The step the runs started now belong to (None outside a step).
ChartStep CurrentRunStep();

} // namespace kelt
