// What a step's last good run read, ran, looked for and wrote, as lines for
// `kelt --inputs` and the Flow Status pane.
#pragma once

#include "UpdateGraph.h"
#include "record/StepFacts.h"
#include "record/TimeText.h"

#include <string>
#include <vector>

namespace kelt::flow {

// A heading line with the run's time, then "read or ran:", "looked for,
// missing:" and "wrote:" each followed by its files, indented, with the
// tool that touched them. A run whose tools were not observed lists the
// files its rule names.
std::vector<std::string> StepInputLines(const UpdateNode& node,
                                        const std::string& designName,
                                        const StepFacts& facts,
                                        const std::string& project,
                                        const TimeText& time);

} // namespace kelt::flow
