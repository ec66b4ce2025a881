// Tools, "Bring Up to Date" in the window: the plan for the current design
// shown first (each step, run or skip, and why) with Run and Cancel; on
// Run, the update without a window (`kelt --update`) runs as the tool the
// step waits for, so the Tool Output window follows it and Stop ends it;
// the message line then ends with its summary. The steps and their verdicts
// are the command-line run's: one update, two front ends.
#pragma once

#include "flow/ContentJudge.h"

#include "core/BatchRun.h"

#include <functional>
#include <string>
#include <vector>

namespace kelt::flow {

// Where the update's output goes, in the project directory.
inline constexpr const char* kUpdateLogName = "update.log";
// The batch file it runs through (the steps use exebat.bat beside it).
inline constexpr const char* kUpdateBatchName = "update.bat";

// The plan for the current design as it is now.
std::vector<PlannedStep> CurrentUpdatePlan();

// program --update --project DIR --design NAME, everything it says into
// the log.
BatchCommand UpdateBatchCommand(const std::string& program,
                                const DesignFiles& design);

// What the update said, read from its log.
struct UpdateOutcome {
  std::string summary; // "2 steps run, 3 up to date, 0 failed, 41 s"
  // Each step's last line: "Implementation: failed",
  // "Timing Simulation: blocked: Implementation failed".
  std::vector<std::string> steps;
  bool failed = false; // a step failed, was stopped or was blocked
};
UpdateOutcome ReadUpdateLog(const std::string& text);

// The dialog that shows the plan; true for Run. Installed by the windows.
using UpdatePlanDialog = std::function<bool(const std::vector<PlannedStep>&)>;
void SetUpdatePlanDialog(UpdatePlanDialog dialog);

// The menu's action. `program` is this program's file.
void BringUpToDate(const std::string& program);

// The row texts of a step in the plan: "run" or "skip", and why.
const char* PlanAction(const PlannedStep& step);

} // namespace kelt::flow
