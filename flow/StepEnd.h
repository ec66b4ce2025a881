// The line the message line ends a step with: what happened, in words the
// designer can act on ("Implementation done: CPU.bit, 2 warnings, 0:41",
// "Functional simulation failed: snl.log reports 3 errors", "Stopped: ...").
// A pure function of the step's runs and its product, so that every front
// end says the same.
#pragma once

#include "record/RunRow.h"

#include <string>
#include <vector>

namespace kelt::flow {

// The step's name as the start of a sentence ("Functional simulation").
std::string StepSentenceName(ChartStep step);

// What a session of the step ended with. `product` is the file name of what
// it made (empty when none was made). Empty when there is nothing to say:
// no run was waited for (a tool left running for the designer) or none
// started.
std::string StepEndMessage(ChartStep step, const std::vector<RunRow>& runs,
                           const std::string& product);

} // namespace kelt::flow
