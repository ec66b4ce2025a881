// States along the chain of the flow: a step reads what the steps before it
// made, so it cannot be done while one of them is out of date, failed, was
// stopped or has not run. Applied after each step was judged on its own, so
// that the pane, the badges and the update's plan agree.
#pragma once

#include "StepState.h"

#include <array>

namespace kelt::flow {

// A done step after a step that is not done becomes out of date, naming
// the first such step before it ("out of date: Implementation failed",
// "... was stopped" where `stopped` says its last run was stopped). Steps
// that run or do not apply are left as they are.
void FollowTheChain(std::array<StepStatus, kChartStepCount>& states,
                    const std::array<bool, kChartStepCount>& stopped,
                    const DesignFiles& design);

} // namespace kelt::flow
