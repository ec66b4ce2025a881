// The table of headless steps and the notes of the step running.
#include "StepTable.h"

#include <map>
#include <utility>

namespace kelt::steps {
namespace {

std::string g_windowNeeded;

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
  return step != Steps().end() && step->second;
}

StepReport RunHeadlessStep(const std::string& name) {
  if (!HasHeadlessStep(name))
    return {StepOutcome::Failed, "the step " + name + " is not available"};
  return Steps()[name]();
}

void NoteWindowNeeded(const std::string& what) {
  if (g_windowNeeded.empty())
    g_windowNeeded = what;
}

const std::string& WindowNeeded() {
  return g_windowNeeded;
}

void ClearStepNotes() {
  g_windowNeeded.clear();
}

} // namespace kelt::steps
