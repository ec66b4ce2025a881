// The simulation tools' stand-in behaviours.
#include "SimulationTools.h"

#include <cstdio>
#include <fstream>

namespace kelt::standin {
namespace {

// Imitates four simulation tools by printing or writing short reports with an error summary, and
// returns 1 when told to fail. RunSimulationTool picks the tool by its exact lower-case name and
// gives std::nullopt for a name it does not know. Report files have relative names and so land in
// the working directory.
void Print(const std::string& line) {
  std::fputs((line + "\r\n").c_str(), stdout);
}

bool WriteLines(const std::string& name,
                const std::vector<std::string>& lines) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) {
    out << line << "\r\n";
  }
  // A file that could not be opened leaves the stream failed, so the writes do nothing and the
  // result is false.
  return static_cast<bool>(out);
}

// The last argument that is not an option: the design or netlist name.
std::string DesignArgument(const std::vector<std::string>& args) {
  // Searched from the end because option values carry no dash: in "-f VFTFX -r -p part cpu" a
  // forward search would stop at VFTFX.
  for (auto it = args.rbegin(); it != args.rend(); ++it) {
    if (!it->empty() && (*it)[0] != '-') {
      return *it;
    }
  }
  return {};
}

std::string Summary(bool fail) {
  return fail ? "10 error(s), 1 warning(s)" : "0 error(s), 0 warning(s)";
}

int Snl(const SimulationToolRun& run) {
  // Only a leading -d selects the timing wording.
  const bool timing = !run.args.empty() && run.args.front() == "-d";
  Print(std::string("snl: ") + (timing ? "timing " : "") + "netlisting " +
        DesignArgument(run.args));
  Print(Summary(run.fail));
  WriteLines("plderfil.err", {"snl: no PLD errors"});
  return run.fail ? 1 : 0;
}

int Simprep(const SimulationToolRun& run) {
  std::string line = "simprep:";
  for (const std::string& arg : run.args) {
    line += " " + arg;
  }
  Print(line);
  // Written on failure too, so that a reader of the report finds the error count beside exit code
  // 1.
  WriteLines("simprep.out",
             {line, "simulation network for " + DesignArgument(run.args),
              Summary(run.fail)});
  WriteLines("plderfil.err", {"simprep: no PLD errors"});
  return run.fail ? 1 : 0;
}

int Vhdl(const SimulationToolRun& run) {
  Print("vhdl: compiling " + DesignArgument(run.args));
  Print(Summary(run.fail));
  return run.fail ? 1 : 0;
}

// runTsim.bat <short name>: the timing network and its log <short name>.log.
int RunTsim(const SimulationToolRun& run) {
  // The empty check comes first because front() on an empty vector is undefined.
  const std::string shortName = run.args.empty() ? "" : run.args.front();
  if (shortName.empty()) {
    std::fputs("runTsim.bat: no design given\r\n", stderr);
    return 1;
  }
  // Short name cpu gives cpu.log, the name RunFpga deletes beforehand and judges afterwards.
  WriteLines(shortName + ".log",
             {"runTsim: timing network for " + shortName, Summary(run.fail)});
  return run.fail ? 1 : 0;
}

} // namespace

std::optional<int> RunSimulationTool(const std::string& tool,
                                     const SimulationToolRun& run) {
  if (tool == "snl") {
    return Snl(run);
  }
  if (tool == "simprep") {
    return Simprep(run);
  }
  if (tool == "vhdl") {
    return Vhdl(run);
  }
  if (tool == "runtsim.bat") {
    return RunTsim(run);
  }
  return std::nullopt;
}

} // namespace kelt::standin
