// What a feature beyond the chart does when a data-making step ends: one
// process-wide function, installed by the feature at set-up and called by
// the content judge at the end of every step it keeps facts for, from the
// chart, the command line and the update alike (the provenance statement
// beside each product is written from here).
#pragma once

#include "UpdateGraph.h"
#include "record/RunRow.h"
#include "record/StepFacts.h"

#include <functional>
#include <string>
#include <vector>

namespace kelt::flow {

struct StepEnd {
  const UpdateNode& node;
  const DesignFiles& design;
  // The facts the run record keeps of the run (empty for a run that failed).
  const StepFacts& facts;
  // The step's own runs of its session, oldest first, as recorded.
  std::vector<RunRow> runs;
  std::vector<std::string> mainProducts;
  bool good = false;
};

using StepEndHook = std::function<void(const StepEnd&)>;

// An empty hook takes the installed one out.
void SetStepEndHook(StepEndHook hook);
void CallStepEndHook(const StepEnd& end);

// The runs of a session that are the node's: those of its programs, else
// every run that is no viewer's.
std::vector<RunRow> OwnRuns(const UpdateNode& node,
                            const std::vector<RunRow>& session);

} // namespace kelt::flow
