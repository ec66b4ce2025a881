// The options a step runs with, as entries (key, value) taken from the
// texts the step writes for its tools: HTR.PRO's entries and ZPF.PRO's
// option lines with the part for the FPGA implementation, EPFIT.OPT's lines
// and the EPLD choices for QF1700, synth.ini's lines and the synthesis
// command for synthesis. A changed entry makes the step out of date.
#pragma once

#include "UpdateGraph.h"
#include "record/StepFacts.h"

#include <string>
#include <vector>

namespace kelt::flow {

// The entries of the set for the design from the current option records,
// in a fixed order.
std::vector<OptionEntry> CurrentOptions(OptionSet set,
                                        const DesignFiles& design);

// "placer effort 2 → 3" for the first entry that differs, empty when none;
// an entry on one side only shows "(none)" on the other.
std::string OptionChange(const std::vector<OptionEntry>& before,
                         const std::vector<OptionEntry>& now);

// Without a record of the last run: whether the file the options are
// written into (HTR.PRO, EPFIT.OPT, synth.ini) already holds what the
// options would write; its name when it does not, empty when it does or the
// set writes no file.
std::string OptionFileDiffers(OptionSet set, const DesignFiles& design);

} // namespace kelt::flow
