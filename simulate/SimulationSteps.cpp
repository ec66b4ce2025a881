// The simulation steps of each design type.
#include "SimulationSteps.h"

namespace kelt {

SimulationSteps SimulationStepsFor(const std::string& designType) {
  if (designType == "SCHEMATIC")
    return {true, true};
  if (designType == "VHDL")
    return {false, true};
  return {};
}

std::string SimulationNotUsedText(const std::string& designType, bool timing) {
  const SimulationSteps steps = SimulationStepsFor(designType);
  if (timing ? steps.timing : steps.functional)
    return {};
  const std::string type = designType.empty() ? "ABEL" : designType;
  std::string text = std::string(timing ? "Timing" : "Functional") +
                     " Simulation is not used for " + type + " designs";
  if (steps.timing)
    text += ": simulate the implemented design with Timing Simulation";
  return text;
}

} // namespace kelt
