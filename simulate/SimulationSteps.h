// Which simulation steps belong to a design's flow, by its design type: a
// schematic is simulated before and after its implementation; a VHDL design
// only with the timing data of its implementation (its synthesized netlist
// has no functional netlist of the suite's netlister); an ABEL design is
// not simulated here at all. The chart's buttons, the flow states, the run
// without a window and the help all follow this one rule.
#pragma once

#include <string>

namespace kelt {

struct SimulationSteps {
  bool functional = false;
  bool timing = false;
  bool operator==(const SimulationSteps&) const = default;
};

SimulationSteps SimulationStepsFor(const std::string& designType);

// "Functional Simulation is not used for VHDL designs: ..." for a step the
// design type has no use for, naming what does apply; empty when it does.
std::string SimulationNotUsedText(const std::string& designType, bool timing);

} // namespace kelt
