// Storage of the simulation dialog's remembered record.
#include "SimulationOptions.h"

namespace kelt {

SimulationOptionsRecord& SimulationOptions() {
  static SimulationOptionsRecord record;
  return record;
}

void InitSimulationOptions() {
  SimulationOptions() = SimulationOptionsRecord{};
}

bool SimulationReady() {
  return SimulationOptions().ready;
}
void SetSimulationReady(bool ready) {
  SimulationOptions().ready = ready;
}

} // namespace kelt
