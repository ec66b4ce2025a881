// Design-name derivatives and the simulator key script.
#include "SimulatorScript.h"

#include "core/FileLayer.h"
#include "core/Launcher.h"
#include "project/ProjectSetup.h"

#include <algorithm>
#include <string_view>

namespace kelt {
namespace {

// Derives the names a simulation run needs from the design name, composes the keystrokes typed
// into the simulator, and holds the prepared launch for the whole program. BuildSimulatorKeyScript
// takes its netlist name from SimulatorNetlistName and its reset keys from ResetPulse. The
// prepared pair lives in function-local statics, so both strings read as empty until
// SetSimulatorLaunch fills them.
std::string& StoredProgram() {
  static std::string program;
  return program;
}

std::string& StoredScript() {
  static std::string script;
  return script;
}

} // namespace

std::string DesignStemCutFromEnd(const std::string& designName) {
  const bool vhdl = designName.size() >= 3 &&
                    designName.compare(designName.size() - 3, 3, "VHD") == 0;
  const std::size_t cut = vhdl ? 4 : 2;
  // A name no longer than the cut gives an empty stem, because the unsigned subtraction would wrap
  // for a shorter one: .VHD gives nothing, A.VHD gives A.
  return designName.size() > cut ? designName.substr(0, designName.size() - cut)
                                 : std::string();
}

std::string DesignBaseName(const std::string& designName) {
  return CutAtFirstDot(designName);
}

std::string ResetPulse(const std::string& family) {
  const std::string upper = UpperCase(family);
  if (upper == "QF1100" || upper == "QF1200" || upper == "QF1200A") {
    return "L GR {ENTER} sim 100ns {ENTER} H GR {ENTER}";
  }
  if (upper == "QF1400" || upper == "QF1810") {
    return "H GSR {ENTER} sim 100ns {ENTER} L GSR{ENTER}";
  }
  if (upper == "QF1700") {
    return "H PRLD {ENTER} sim 100ns {ENTER} L PRLD{ENTER}";
  }
  return {};
}

std::string SimulatorNetlistName(const KeyScriptInputs& inputs) {
  const bool bySimprep =
      inputs.funcsim == "TNL:" + inputs.designStem || inputs.modulesTicked;
  if (bySimprep && inputs.family != "QF1700") {
    // The S counts toward the eight characters, so base name counter1 gives Scounter.
    return ("S" + inputs.baseName).substr(0, 8);
  }
  return inputs.baseName;
}

std::string BuildSimulatorKeyScript(const KeyScriptInputs& inputs) {
  std::string script =
      "{ENTER} simu " + LiteralKeys(SimulatorNetlistName(inputs)) + " {ENTER}";
  // The pulse goes in ahead of the command file, so the reset keys are typed first.
  if (inputs.resetTicked) {
    script += ResetPulse(inputs.family);
  }
  if (inputs.commandFileTicked) {
    script += LiteralKeys(RTrim(inputs.commandFile)) + " {ENTER}";
  }
  return script;
}

const std::string& SimulatorProgram() {
  return StoredProgram();
}
const std::string& SimulatorKeyScript() {
  return StoredScript();
}

void SetSimulatorLaunch(const std::string& program, const std::string& script) {
  StoredProgram() = program;
  StoredScript() = script;
}

} // namespace kelt
