// What the stand-ins of the simulation tools write: the netlister snl (its
// summary on standard output, which KELT redirects into snl.log), simprep
// (simprep.out), the VHDL compiler vhdl and the vendor's runTsim.bat (the
// short name's .log). snl and simprep leave plderfil.err behind, as the
// vendor's EPLD tools do, for KELT's batch run to clean up. Each first reads
// its inputs (the design's sheets, or the timing data and translation;
// README.md lists them): one it cannot read fails the run.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelt::standin {

struct SimulationToolRun {
  std::vector<std::string> args;
  bool fail = false; // the tool reports errors (and exits with 1)
};

// Runs the tool of that (lower-case) name in the working directory and
// returns its exit code; std::nullopt when it is none of these tools.
std::optional<int> RunSimulationTool(const std::string& tool,
                                     const SimulationToolRun& run);

} // namespace kelt::standin
