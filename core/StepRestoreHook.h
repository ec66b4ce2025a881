// Asked by a subsystem just before it starts the tools of a step that makes
// data, once the step's option files are written: whether the step's
// products have been put in place without running them (from a result
// cache). The step is named as the update graph and the run record name it
// ("synth", "implement"). The answer is the words that say from where
// ("restored from the local cache (made 2027-01-03 18:02, 0:41 saved)");
// std::nullopt, or no hook installed, has the tools run.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kelt {

using StepRestoreHook =
    std::function<std::optional<std::string>(const std::string& step)>;

// An empty hook takes the installed one out.
void SetStepRestoreHook(StepRestoreHook hook);
std::optional<std::string> RestoredInsteadOfRun(const std::string& step);

} // namespace kelt
