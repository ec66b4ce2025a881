// Storage of the remembered simulation options and the ready flag.
#include "SimulationOptions.h"

namespace kelt {
namespace {

bool g_ready = false;

} // namespace

SimulationOptionsRecord& SimulationOptions() {
  static SimulationOptionsRecord record;
  return record;
}

void InitSimulationOptions() {
  SimulationOptions() = SimulationOptionsRecord{};
  g_ready = false;
}

bool SimulationReady() {
  return g_ready;
}
void SetSimulationReady(bool ready) {
  g_ready = ready;
}

} // namespace kelt
