// What each row of the Flow Status pane says about its step: the state in
// words, the reason, the last run, its counts and where its log and report
// are, and whether Run and Stop apply. Plain C++ over the monitor's states,
// the recorded runs and the kept tool output, so a test can read every row
// without a window.
#pragma once

#include "StepState.h"
#include "TOUT01M.h"
#include "record/Reproducibility.h"
#include "record/RunRow.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kelt::flow {

// The states the pane tells apart (more than the chart's badges do).
enum class PaneState {
  Done,
  Failed,
  Stopped,
  OutOfDate,
  Running,
  NotRun,
  NotApplicable,
  Blocked,
};

struct PaneInputs {
  ChartStep step = ChartStep::None;
  DesignFiles design;
  StepStatus status;
  // Its chart button may be used for the design (type, family).
  bool applicable = true;
  // The state of the step it builds on (none for Design Entry).
  std::optional<StepState> before;
  std::optional<std::chrono::seconds> elapsed;  // while running
  std::optional<std::chrono::seconds> expected; // its typical duration
  std::vector<RunRow> lastSession;              // oldest first
  const KeptOutput* kept = nullptr;             // this program's last tool
  bool stoppable = false; // its tool is waited for and may be stopped
  // What the last rebuilds of its update steps found, in words
  // (RebuildWords), each after the last run.
  std::vector<std::string> rebuilds;
};

struct PaneRow {
  PaneState state = PaneState::NotRun;
  std::string stateText; // "Done", "Running 0:12 of about 0:37", ...
  std::string reason;
  std::string lastRun; // "Last run 14:02:11, 0:41", empty when none
  int errors = -1;     // -1: not known
  int warnings = -1;
  int newWarnings = -1;
  std::string countsText; // "2 errors, 5 warnings, 1 new", empty when none
  std::string log;        // paths on disk, empty when there is none
  std::string report;
  bool canStop = false;
  // For assistive technology: the step and what the row says of it.
  std::string accessibleName;
  std::string accessibleDescription;
};

// The step each one builds on: its product is the other's input.
std::optional<ChartStep> StepBefore(ChartStep step);

// The report a step's tools leave besides their logs (the make tool's
// report), or empty.
std::string StepReportPath(ChartStep step, const DesignFiles& design);

PaneRow MakePaneRow(const PaneInputs& inputs, const TimeText& time);

// A step's last rebuild in words for its row ("reproducible", "not
// reproducible: COUNTER.bit differs at byte 40"), led by the step's title
// where its chart step has more than one ("Synthesis reproducible"); empty
// when it rebuilt another run than the good one the record has now: the
// products it spoke of are gone.
std::string RebuildWords(const Reproducibility& rebuild,
                         std::optional<std::int64_t> goodRunStartedNs,
                         const std::string& title);

const char* PaneStateText(PaneState state);

} // namespace kelt::flow
