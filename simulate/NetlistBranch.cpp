// The netlister of each simulation step's run, as the runs choose it.
#include "NetlistBranch.h"

#include "SimulationOptions.h"

#include "core/FileLayer.h"

namespace kelt {
namespace {

// The open dialog's choice while its OK runs; -1 when none runs.
int& RunningChoice() {
  static int choice = -1;
  return choice;
}

} // namespace

std::string FunctionalNetlister(const std::string& family,
                                const std::string& designType,
                                int modulesFlag) {
  const std::string upper = UpperCase(family);
  if (UpperCase(designType) == "VHDL")
    return "vhdl";
  if (upper == "QF1700")
    return "simprep";
  // The dialog clears the choice for QF1810.
  if (upper == "QF1810" || modulesFlag == 0)
    return "snl";
  return "simprep";
}

std::string FunctionalMark(const std::string& family,
                           const std::string& designType, int modulesFlag,
                           const std::string& stem) {
  if (UpperCase(family) == "QF1700")
    return {};
  const std::string netlister =
      FunctionalNetlister(family, designType, modulesFlag);
  return netlister == "snl"       ? "SNL:" + stem
         : netlister == "simprep" ? "TNL:" + stem
                                  : std::string();
}

int FunctionalModulesFlag() {
  return RunningChoice() >= 0 ? RunningChoice()
                              : SimulationOptions().functional.modulesFlag;
}

FunctionalRunChoice::FunctionalRunChoice(int modulesFlag)
    : m_outer(RunningChoice()) {
  RunningChoice() = modulesFlag;
}

FunctionalRunChoice::~FunctionalRunChoice() {
  RunningChoice() = m_outer;
}

std::string TimingNetlister(const std::string& family,
                            const std::string& funcsimMark,
                            const std::string& stem) {
  const std::string upper = UpperCase(family);
  if (upper == "QF1700")
    return "simprep";
  if (upper == "QF1810")
    return "snl";
  return funcsimMark == "TNL:" + stem ? "simprep" : "runtsim";
}

} // namespace kelt
