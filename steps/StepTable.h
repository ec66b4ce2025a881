// The steps a run without windows can take, by the names --run gives them,
// and what a step noted while it ran: how it went, and what it would have
// needed a window for.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelt::steps {

// The steps a run can take, as --run names them.
const std::vector<std::string>& HeadlessStepNames();

// How a step went.
enum class StepOutcome { Succeeded, Failed, NeedsWindow };

// A step's outcome with its reason when it failed (from the step's
// verdict: "snl.log reports 3 errors (/p/snl.log)").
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

// A step asked for something only a window can give (a dialog that must be
// answered): the run ends saying what it was, with status kExitUsage.
void NoteWindowNeeded(const std::string& what);
// What the step needed a window for, empty when nothing.
const std::string& WindowNeeded();
// Before each step of a run of several: no window noted.
void ClearStepNotes();

} // namespace kelt::steps
