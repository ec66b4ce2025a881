// The one step-end function.
#include "StepEndHook.h"

#include "record/StepRules.h"

#include <algorithm>

namespace kelt::flow {
namespace {

StepEndHook& Installed() {
  static StepEndHook hook;
  return hook;
}

} // namespace

void SetStepEndHook(StepEndHook hook) {
  Installed() = std::move(hook);
}

void CallStepEndHook(const StepEnd& end) {
  // With no hook installed a step's end does nothing; calling the empty function would throw.
  if (Installed())
    Installed()(end);
}

std::vector<RunRow> OwnRuns(const UpdateNode& node,
                            const std::vector<RunRow>& session) {
  std::vector<RunRow> mine;
  for (const RunRow& run : session) {
    const std::string program = ProgramName(run.command);
    // `program` is a std::string, so this compares the text and not the pointers.
    if (std::any_of(node.programs.begin(), node.programs.end(),
                    [&](const char* name) { return program == name; }))
      mine.push_back(run);
  }
  // The fallback needs every run to have missed: a single match above leaves the session's other
  // runs out. Both ways keep the session's order.
  if (mine.empty())
    for (const RunRow& run : session)
      if (!IsViewerProgram(run.command))
        mine.push_back(run);
  return mine;
}

} // namespace kelt::flow
