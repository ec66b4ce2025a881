// Which netlister a simulation step's run takes: the functional step picks
// it by the family and the "Design Contains KMODS, RAM, ROM or ABELIX
// Modules" choice, the timing step of an FPGA design by the FUNCSIM mark
// of KELT.INI. The branch decides what the step makes, so the step's
// option record names it (its result cache key, its judgement), and the
// update graph names the branch's report as the step's product.
#pragma once

#include <string>

namespace kelt {

// "vhdl", "simprep" or "snl".
std::string FunctionalNetlister(const std::string& family,
                                const std::string& designType, int modulesFlag);

// The modules choice the functional step runs with: the open dialog's
// while its OK runs the step (it is remembered only afterwards), else the
// remembered one, which a new dialog starts from.
int FunctionalModulesFlag();

// While one lives, the functional step runs with this modules choice.
class FunctionalRunChoice {
public:
  explicit FunctionalRunChoice(int modulesFlag);
  ~FunctionalRunChoice();
  FunctionalRunChoice(const FunctionalRunChoice&) = delete;
  FunctionalRunChoice& operator=(const FunctionalRunChoice&) = delete;

private:
  int m_outer;
};

// The FUNCSIM mark the functional step's run leaves in KELT.INI for the
// timing step: "SNL:<stem>" after snl, "TNL:<stem>" after an FPGA design's
// simprep; empty where the run leaves none (VHDL, QF1700).
std::string FunctionalMark(const std::string& family,
                           const std::string& designType, int modulesFlag,
                           const std::string& stem);

// "simprep" (a TNL mark of this design, or QF1700), "snl" (QF1810), else
// "runtsim": an SNL mark, or no mark of this design, where the step either
// writes the SNL mark and runs the timing batch or asks first and then does
// so or makes nothing. Another design's mark (KELT.INI holds one for the
// project) is thus no other branch. `funcsimMark` is KELT.INI's FUNCSIM
// value, `stem` the design's DesignStemCutFromEnd.
std::string TimingNetlister(const std::string& family,
                            const std::string& funcsimMark,
                            const std::string& stem);

} // namespace kelt
