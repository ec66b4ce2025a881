// Tools, "Bring Up to Date" in the window: the plan for the current design
// shown first (each step, run or skip, and why) with Run and Cancel; on
// Run, the update runs in the window's own process as a flow run of the
// dashboard: each step's runs belong to it, so its row in the Flow Status
// pane and its badge show it running with its elapsed time and Stop, Tool
// Output follows its tools one at a time, and the message line names the
// step and its tool. The steps are the command line's (the same update run,
// judge and step runners); boxes take their default button, as on the
// command line, and what they said is in the summary at the end.
#pragma once

#include "flow/ContentJudge.h"

#include <functional>
#include <string>
#include <vector>

namespace kelt::flow {

// What the update writes in the project directory: the lines the command
// line's update says, one per step decided and run, and its summary.
inline constexpr const char* kUpdateLogName = "update.log";

// The plan for the current design as it is now: the judge and facts the
// pane, the badges and `kelt --update --dry-run` ask.
std::vector<PlannedStep> CurrentUpdatePlan();

// The dialog that shows the plan; true for Run. Installed by the windows.
using UpdatePlanDialog = std::function<bool(const std::vector<PlannedStep>&)>;
void SetUpdatePlanDialog(UpdatePlanDialog dialog);

// The menu's action.
void BringUpToDate();

// The row texts of a step in the plan: "run", "restore" (from the result
// cache), "skip" or "blocked", and why.
const char* PlanAction(const PlannedStep& step);

} // namespace kelt::flow
