// What the stand-ins of the synthesis tools do in the working directory:
// snth by its option word (-vhdl compiles into synth\E\E.gnl with the
// listing D.lis and the pin-delay file E.pdf; a hierarchy word rewrites the
// .gnl and writes synth.log; -synth writes the netlist wir\E.1 and the
// report E.rpt, or synth.err on failure; -cleanup empties the working
// library) and schgen (the schematic sch\E.1). Names are found in any case,
// as on the DOS file system. Each reads its inputs through InputFiles:
// synth.ini, then the design's source (-vhdl) or the compiled entity; schgen
// the netlist.
//
// Their settings (FAIL, FAIL_ON, NO_REPORT, HOSTENV, ENTITY) are listed in
// README.md with every other stand-in switch.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelt::standin {

struct SynthesisToolRun {
  std::vector<std::string> args;
  bool fail = false; // every run fails, as the FAIL setting makes it
  std::function<std::string(const std::string&)> setting;
};

// Runs the tool of that (lower-case) name and returns its exit code;
// std::nullopt when it is neither snth nor schgen.
std::optional<int> RunSynthesisTool(const std::string& tool,
                                    const SynthesisToolRun& run);

} // namespace kelt::standin
