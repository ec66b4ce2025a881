// Plugs the simulation and waveform steps into the program: the main
// window's Functional and Timing Simulation buttons (FSIM01F, then Simora),
// its two Waveform Analysis buttons (Wavel), and the start-up defaults of
// both modules. The program calls it once at set-up.
#pragma once

#include <string>

namespace kelt {

void InstallSimulation();

// What the simulation buttons run after the main window's design check and
// simulation mode: FSIM01F modally over the main window, then Simora with
// the prepared key script when the dialog ended ready. Gives why the data
// were not made (empty when they were or nothing was confirmed).
std::string RunSimulationStep(bool timingMode);

} // namespace kelt
