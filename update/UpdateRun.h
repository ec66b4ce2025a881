// The update itself: the out-of-date steps of the update graph in order,
// each judged again just before it runs (a step before it may have made the
// same files again, which keeps it up to date), stopping at the first
// failure.
#pragma once

#include "flow/ContentJudge.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kelt::flow {

// How a step's run went.
enum class RunVerdict { Succeeded, Failed, Stopped, NeedsWindow };

struct UpdateSummary {
  int run = 0; // started, whatever came of it
  int upToDate = 0;
  int restored = 0; // products taken from the result cache, not run
  int failed = 0;
  bool stopped = false;
  bool needsWindow = false;
  int leftToTheWindow = 0; // not run: the step needs a window program
  std::chrono::seconds elapsed{0};
  std::vector<PlannedStep> final; // each step's state at the end
};

struct UpdateActions {
  // Runs the step's tools; the verdict comes from the run alone.
  std::function<RunVerdict(const UpdateNode&)> runStep;
  // Told of each step as it is decided (skipped, run, blocked) and after
  // it ran.
  std::function<void(const PlannedStep&)> stepJudged;
  std::function<void(const UpdateNode&, RunVerdict)> stepRan;
  // Told of a step whose products the result cache restored, in words.
  std::function<void(const UpdateNode&, const std::string&)> stepRestored;
};

// Runs the out-of-date steps of the plan in order.
UpdateSummary RunUpdate(UpdateJudge& judge, const UpdateActions& actions);

// "2 steps run, 3 up to date, 0 failed, 41 s".
std::string SummaryText(const UpdateSummary& summary);

} // namespace kelt::flow
