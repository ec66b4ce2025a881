// The steps a run without windows can take, by the names --run gives them,
// and the report each gives back: how it went, and why it failed or what it
// would have needed a window for.
#pragma once

#include "core/StepOutcome.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelt::steps {

// The steps a run can take, as --run names them.
const std::vector<std::string>& HeadlessStepNames();

// A step's outcome with its reason when it failed (from the step's
// verdict: "snl.log reports 3 errors (/p/snl.log)"), or, when it needs a
// window, what for ("the family selection dialog"): the run then ends
// saying so, with status kExitUsage.
struct StepReport {
  StepReport() = default;
  StepReport(StepOutcome o, std::string why = {}, std::string words = {})
      : outcome(o), reason(std::move(why)), said(std::move(words)) {}
  StepOutcome outcome = StepOutcome::Failed;
  std::string reason;
  // What the step has to say at its end besides how it went ("ready for
  // simora with the keys: ..."); the front end says it.
  std::string said;
};

// A step's run without windows. The simulation steps are built in; the
// others install theirs at set-up.
using HeadlessStepRunner = std::function<StepReport()>;
void SetHeadlessStep(const std::string& name, HeadlessStepRunner runner);
// Whether a runner is installed under the name.
bool HasHeadlessStep(const std::string& name);
// Runs the step installed under the name; Failed when there is none.
StepReport RunHeadlessStep(const std::string& name);

} // namespace kelt::steps
