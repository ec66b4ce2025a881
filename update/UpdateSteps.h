// One step of the update graph run without a dialog, as both front ends run
// it: the step runner that makes its data, and the verdict made from what
// its run left.
#pragma once

#include "UpdateRun.h"

#include "flow/UpdateGraph.h"
#include "steps/StepTable.h"

namespace kelt::flow {

// Runs the node's step with the remembered or default options. The
// implementation of a VHDL or ABEL design takes the synthesis just brought
// up to date; the download needs the cable program's window.
steps::StepReport RunUpdateNode(const UpdateNode& node,
                                const DesignFiles& design);

// The one place an update step's verdict is made from what its run left:
// the step's own outcome, a window program it asked for, and the user's
// Stop.
RunVerdict VerdictOf(const steps::StepReport& report, bool windowAsked,
                     bool stopped);

} // namespace kelt::flow
