// Who is told about the programs KELT starts. The launcher and the batch
// runs report each run's start and end (command text, directory, times,
// exit status or signal) to the one installed observer; without one nothing
// happens. The step a run belongs to comes from the scope the button that
// started it opened.
#pragma once

#include "Command.h"
#include "LauncherPort.h"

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

using RunClock = std::chrono::system_clock;

struct RunReport {
  std::int64_t id = 0;      // pairs a run's start with its end
  std::int64_t session = 0; // the runs of one button press share it
  ChartStep step = ChartStep::None;
  std::string command;   // as the user sees it ("snl cpu.1 > snl.log")
  std::string directory; // working directory when it started
  RunClock::time_point started{};
  RunClock::time_point ended{};
  bool startedOk = true;  // false: the program could not be started
  std::string startError; // why, when it did not start
  bool waited = false;    // false: left running, its end is not known
  ExitResult exit;        // when waited: exit status or signal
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
// End reports the exit of a waited run; a run never ended is reported, when
// the value goes, as left running.
class ObservedRun {
public:
  explicit ObservedRun(const Command& command);
  ObservedRun(const ObservedRun&) = delete;
  ObservedRun& operator=(const ObservedRun&) = delete;
  ~ObservedRun();
  void End(const ExitResult& exit);

  // A program that could not be started: reported at once, start and end.
  static void FailedToStart(const Command& command, const std::string& error);

private:
  RunReport m_report;
  bool m_ended = false;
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

// While a scope lives, runs report this text in place of their own command
// (a batch run names the tool line, not the batch file).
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
