// The table of headless steps.
#include "StepTable.h"

#include <map>
#include <utility>

namespace kelt::steps {
namespace {

// Keeps the installed runners in one map that is created on first use, so a step can be registered
// at any moment of start-up. The list of names is separate and fixed: a listed step may still have
// no runner.
std::map<std::string, HeadlessStepRunner>& Steps() {
  static std::map<std::string, HeadlessStepRunner> steps;
  return steps;
}

} // namespace

const std::vector<std::string>& HeadlessStepNames() {
  static const std::vector<std::string> names = {"funcsim", "timesim", "synth",
                                                 "implement"};
  return names;
}

void SetHeadlessStep(const std::string& name, HeadlessStepRunner runner) {
  Steps()[name] = std::move(runner);
}

bool HasHeadlessStep(const std::string& name) {
  const auto step = Steps().find(name);
  // An empty runner counts as not installed, because calling an empty std::function would throw.
  return step != Steps().end() && step->second;
}

StepReport RunHeadlessStep(const std::string& name) {
  if (!HasHeadlessStep(name))
    return {StepOutcome::Failed, "the step " + name + " is not available"};
  return Steps()[name]();
}

} // namespace kelt::steps
