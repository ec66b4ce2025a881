// The state of each step of the flow chart, derived from the files on disk
// with their stamps and from the step's recorded runs, with the reason in
// words.
#pragma once

#include "record/RunRow.h"
#include "record/StepRules.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kelt::flow {

// NotApplicable: the step is not part of the design's flow (functional
// simulation of a VHDL design, both simulations of an ABEL design).
enum class StepState {
  NotRun,
  Done,
  Failed,
  OutOfDate,
  Running,
  NotApplicable
};

struct StepStatus {
  StepState state = StepState::NotRun;
  std::string reason; // "out of date: top.1 changed 14:02:11, after ..."
  bool operator==(const StepStatus&) const = default;
};

// What the derivation knows of a step's runs for the current design.
struct StepRuns {
  std::vector<RunRow> lastSession;                 // the newest session's runs
  std::optional<RunClock::time_point> lastGoodEnd; // newest good session
  std::optional<RunClock::time_point> runningSince;
  std::optional<std::chrono::seconds> expected; // typical duration
};

struct StepInputs {
  DesignFiles design;
  std::array<StepRuns, kChartStepCount> runs;
  RunClock::time_point now{};
  // FUNCSIM of KELT.INI ("SNL:COUNTER"): whose functional netlist the
  // project holds; empty when unknown.
  std::string funcsim;
};

// The last-write stamp of a file, if it is a file.
std::optional<RunClock::time_point> FileStamp(const std::string& path);

StepStatus DeriveStepStatus(ChartStep step, const StepInputs& inputs,
                            const TimeText& time);
// `names` may be shared with WatchedPaths, so that one refresh lists each
// directory once.
std::array<StepStatus, kChartStepCount>
DeriveAllSteps(const StepInputs& inputs, const TimeText& time,
               NameResolver* names = nullptr);

// "1:05" for 65 seconds, "1:02:05" from an hour on.
std::string DurationText(std::chrono::seconds duration);

// Every file the rules may look at for the design, for the watcher.
std::vector<std::string> WatchedPaths(const DesignFiles& design,
                                      NameResolver* names = nullptr);

const char* StateText(StepState state);

} // namespace kelt::flow
