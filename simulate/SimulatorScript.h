// The names the simulation runs derive from the design name, and the
// simulator's command line and key script that the main window types into
// Simora after a successful OK of the simulation dialog.
#pragma once

#include <string>

namespace kelt {

// The design name without its extension for FUNCSIM and the timing log:
// a name ending in upper-case "VHD" loses four characters, any other two
// (cpu.1 gives cpu, CPU.VHD gives CPU, cpu.vhd gives cpu.v).
std::string DesignStemCutFromEnd(const std::string& designName);

// The design name up to its first "." with trailing blanks removed.
std::string DesignBaseName(const std::string& designName);

// The reset pulse typed after the load command for an upper-case family;
// empty for a family without one.
std::string ResetPulse(const std::string& family);

struct KeyScriptInputs {
  std::string family;             // KELT.INI family (or the status table's)
  std::string baseName;           // DesignBaseName of the design
  std::string designStem;         // DesignStemCutFromEnd of the design
  std::string funcsim;            // FUNCSIM of KELT.INI
  bool modulesTicked = false;     // cbxDesign
  bool resetTicked = false;       // cbxExecute
  bool commandFileTicked = false; // cbxCmdFile
  std::string commandFile;        // txtCmdFile
};

// The network name Simora loads: "S" + base name cut to eight characters for
// a design netlisted by simprep (FUNCSIM "TNL:" or the modules box) outside
// the QF1700 family, else the base name.
std::string SimulatorNetlistName(const KeyScriptInputs& inputs);

// "{ENTER} simu <netlist> {ENTER}", the family's reset pulse when asked for,
// and the command file followed by " {ENTER}" when one is ticked. Names are
// typed literally (LiteralKeys of the launcher).
std::string BuildSimulatorKeyScript(const KeyScriptInputs& inputs);

inline constexpr const char* kSimulatorCommandLine = "simora ";

// Prepared by the last OK that reached the ready state.
const std::string& SimulatorProgram();
const std::string& SimulatorKeyScript();
void SetSimulatorLaunch(const std::string& program, const std::string& script);

} // namespace kelt
