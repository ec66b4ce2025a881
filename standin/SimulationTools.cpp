// The simulation tools' stand-in behaviours.
#include "SimulationTools.h"

#include "InputFiles.h"

#include <algorithm>
#include <cctype>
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

// A tool whose inputs could not all be read says which and fails as told.
bool FailsAfterReading(const std::string& tool, const InputFiles& inputs,
                       bool fail) {
  if (inputs.Failed())
    ReportUnreadable(tool, inputs);
  return fail || inputs.Failed();
}

// What a timing run reads: the vendor's timing data and the translation
// they were exported from, where the implementation left them.
void ReadTimingInputs(InputFiles& inputs, const std::string& timingFile,
                      const std::string& stem) {
  inputs.IfPresent(timingFile);
  inputs.IfPresent(stem + ".QZB");
}

std::string Summary(bool fail) {
  return fail ? "10 error(s), 1 warning(s)" : "0 error(s), 0 warning(s)";
}

// snl [-d] DESIGN: netlists the design's sheets; for timing (-d, the
// QF1810 family) from the timing data of its implementation as well.
int Snl(const SimulationToolRun& run) {
  const bool timing = !run.args.empty() && run.args.front() == "-d";
  const std::string design = DesignArgument(run.args);
  InputFiles inputs;
  inputs.Sheets(StemOf(design));
  if (timing)
    ReadTimingInputs(inputs, "qdlba.qdl", StemOf(design));
  const bool fail = FailsAfterReading("snl", inputs, run.fail);
  Print(std::string("snl: ") + (timing ? "timing " : "") + "netlisting " +
        design);
  Print(Summary(fail));
  WriteLines("plderfil.err", {"snl: no PLD errors"});
  return fail ? 1 : 0;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  return text;
}

// simprep -f FLAVOUR [-r] -p PART NAME: the functional flavours (vef6 for
// QF1700, VFF for the FPGA designs with modules) read the design's sheets,
// the timing ones (VET6, VFTFX) the timing data of QF1700 or the FPGAs.
void ReadSimprepInputs(InputFiles& inputs, const SimulationToolRun& run) {
  const std::string stem = StemOf(DesignArgument(run.args));
  std::string flavour;
  for (std::size_t i = 0; i + 1 < run.args.size(); ++i)
    if (run.args[i] == "-f")
      flavour = Lower(run.args[i + 1]);
  if (flavour == "vet6")
    ReadTimingInputs(inputs, "sptime.qdl", stem);
  else if (flavour == "vftfx")
    ReadTimingInputs(inputs, "qdlba.qdl", stem);
  else
    inputs.Sheets(stem);
}

int Simprep(const SimulationToolRun& run) {
  InputFiles inputs;
  ReadSimprepInputs(inputs, run);
  const bool fail = FailsAfterReading("simprep", inputs, run.fail);
  std::string line = "simprep:";
  for (const std::string& arg : run.args) {
    line += " " + arg;
  }
  Print(line);
  WriteLines("simprep.out",
             {line, "simulation network for " + DesignArgument(run.args),
              Summary(fail)});
  WriteLines("plderfil.err", {"simprep: no PLD errors"});
  return fail ? 1 : 0;
}

// vhdl -v DESIGN: compiles the design's VHDL file.
int Vhdl(const SimulationToolRun& run) {
  InputFiles inputs;
  inputs.IfPresent(DesignArgument(run.args));
  const bool fail = FailsAfterReading("vhdl", inputs, run.fail);
  Print("vhdl: compiling " + DesignArgument(run.args));
  Print(Summary(fail));
  return fail ? 1 : 0;
}

// runTsim.bat <short name>: the timing network and its log <short name>.log.
int RunTsim(const SimulationToolRun& run) {
  const std::string shortName = run.args.empty() ? "" : run.args.front();
  if (shortName.empty()) {
    std::fputs("runTsim.bat: no design given\r\n", stderr);
    return 1;
  }
  InputFiles inputs;
  ReadTimingInputs(inputs, "qdlba.qdl", shortName);
  const bool fail = FailsAfterReading("runTsim.bat", inputs, run.fail);
  WriteLines(shortName + ".log",
             {"runTsim: timing network for " + shortName, Summary(fail)});
  return fail ? 1 : 0;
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
