// Who is told about the programs KELT starts. The launcher reports each
// run's start and end (its ToolResult, with the directory it ran in) to the
// one installed observer; without one nobody is told, and the launcher's
// callers still get the result. What a run reports under, and whether it is
// a viewer, come from its StartRequest; the step it belongs to from the
// scope the button that started it opened.
#pragma once

#include "Command.h"
#include "LauncherPort.h"
#include "StartRequest.h"
#include "ToolResult.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace kelt {

// The steps of the flow chart: the one step enum, which runs, states, the
// run record and both front ends speak of. What a button or menu entry
// starts is a FlowAction (FlowHooks.h), a stage of Bring Up to Date an
// UpdateStage; each names its ChartStep.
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
  // `failure` is why the step failed by its own judgement (a file it needed
  // missing, a log it judged), as its runner gave it; empty when it did not
  // fail or its runner judges nothing beyond its programs' ends.
  virtual void StepFinished(ChartStep /*step*/,
                            const std::string& /*failure*/) {}
};

// Installs the observer (nullptr: none).
void SetRunObserver(RunObserver* observer);

// One observed run, opened by the launcher right after it started a program.
// End reports the exit of a waited run and gives its result; a run never
// ended is reported, when the value goes, as left running.
class ObservedRun {
public:
  explicit ObservedRun(const StartRequest& request);
  // A start with nothing to say but its command.
  explicit ObservedRun(const Command& command)
      : ObservedRun(StartRequest{.command = command}) {}
  ObservedRun(const ObservedRun&) = delete;
  ObservedRun& operator=(const ObservedRun&) = delete;
  ~ObservedRun();
  ToolResult End(const ToolResult& exit);
  // Not waited for: reported as left running at once and, given the
  // program's pid, once more when it ends (the designer closes it), with
  // that end, as a waited run.
  ToolResult LeftRunning(std::int64_t pid = 0);

  // A program that could not be started: reported at once, start and end.
  static ToolResult FailedToStart(const StartRequest& request,
                                  const std::string& error);

private:
  RunReport m_report;
  bool m_ended = false;
  bool m_throughInterpreter = false; // a batch file's run of its tool line
};

// While a scope lives, runs belong to its step and share one session: the
// context of all the starts of one button press, opened once around them
// (each start's own facts are its StartRequest). Nested scopes keep the
// outer one.
class RunStepScope {
public:
  explicit RunStepScope(ChartStep step);
  RunStepScope(const RunStepScope&) = delete;
  RunStepScope& operator=(const RunStepScope&) = delete;
  ~RunStepScope();
  // The step's own verdict, given before the scope ends: why it failed
  // (empty: it did not), told to the observer with the step's end so that
  // the record says what the runner says.
  void Judged(std::string failure) { m_failure = std::move(failure); }

private:
  bool m_outer = false;
  ChartStep m_step = ChartStep::None;
  std::string m_failure;
};

// The step the runs started now belong to (None outside a step).
ChartStep CurrentRunStep();
// The session of a step that is recorded without a program started (one
// restored from a result cache): the open scope's, else a new one.
std::int64_t StepSessionNow();

} // namespace kelt
