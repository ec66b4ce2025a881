// The names derived from the design and the key script typed into Simora.
#include "simulate/SimulatorScript.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

// Checks the text side of the simulator start without a project, window or launcher: how a design
// name is cut to its stem and base name, and how family, names and dialog choices become one
// string of keystrokes. Both parts are driven by rows of data. The script cases are filled by
// Inputs, run through the parameterised KeyScript test and compared as whole strings, so the order
// of the pieces and each blank count as well.
TEST(DesignNames, StemAndBaseName) {
  struct Row {
    const char* design;
    const char* stem;
    const char* base;
  } rows[] = {
      {"cpu.1", "cpu", "cpu"},
      {"CPU.VHD", "CPU", "CPU"},
      {"cpu.vhd", "cpu.v", "cpu"}, // only upper-case VHD is recognised
      {"counter8.1", "counter8", "counter8"},
      {"a.b.1", "a.b", "a"},
      {"x", "", "x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.design);
    // The stem loses its last two characters, or four for .VHD: cpu.1 gives cpu, CPU.VHD gives
    // CPU, cpu.vhd is cut to cpu.v, and the single character x leaves nothing.
    EXPECT_EQ(DesignStemCutFromEnd(row.design), row.stem);
    // The base name ends at the first dot, so a.b.1 gives a where the stem keeps a.b; a name
    // without a dot stays whole.
    EXPECT_EQ(DesignBaseName(row.design), row.base);
  }
}

struct ScriptCase {
  // Becomes part of the GoogleTest name, so it has to be unique and made of letters and digits.
  const char* name;
  KeyScriptInputs inputs;
  std::string script;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScriptCase; without it a failure prints the raw bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* os) {
  *os << c.name;
}

// A null commandFile stands for an unticked box; base serves as both stem and base name, as it
// would for cpu.1.
KeyScriptInputs Inputs(const char* family, const char* base, bool reset,
                       const char* commandFile = nullptr, bool modules = false,
                       const char* funcsim = "") {
  KeyScriptInputs in;
  in.family = family;
  in.baseName = base;
  in.designStem = base;
  in.funcsim = funcsim;
  in.modulesTicked = modules;
  in.resetTicked = reset;
  in.commandFileTicked = commandFile != nullptr;
  // A std::string must not be built from a null pointer, so null becomes empty text.
  in.commandFile = commandFile ? commandFile : "";
  return in;
}

class KeyScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(KeyScript, IsBuiltFromItsPieces) {
  // Ticked modules, or a funcsim entry of TNL: with this design's name, put an S before the name
  // and cut the result to eight characters: counter8 becomes Scounter. Without the prefix
  // arithmetic stays whole, and QF1700 never gets one.
  EXPECT_EQ(BuildSimulatorKeyScript(GetParam().inputs), GetParam().script);
}

// The pieces come in a fixed order: simu and the name, the reset pulse around 100ns, then the
// command file. QF1400 and QF1810 pulse GSR high then low, QF1700 does so with PRLD, the QF1100
// and QF1200 families pulse GR low then high, and QF1520 has none. Characters that mean something
// in the key notation are wrapped in braces, so a+b is typed as a{+}b.
INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyScript,
    ::testing::Values(
        ScriptCase{"Qf1400ResetAndCommandFile",
                   Inputs("QF1400", "cpu", true, "RUN.CMD"),
                   "{ENTER} simu cpu {ENTER}H GSR {ENTER} sim 100ns {ENTER} L "
                   "GSR{ENTER}RUN.CMD {ENTER}"},
        ScriptCase{"Qf1100Reset", Inputs("QF1100", "cpu", true),
                   "{ENTER} simu cpu {ENTER}L GR {ENTER} sim 100ns {ENTER} H "
                   "GR {ENTER}"},
        ScriptCase{"Qf1200Reset", Inputs("QF1200", "cpu", true),
                   "{ENTER} simu cpu {ENTER}L GR {ENTER} sim 100ns {ENTER} H "
                   "GR {ENTER}"},
        ScriptCase{"Qf1200AReset", Inputs("QF1200A", "cpu", true),
                   "{ENTER} simu cpu {ENTER}L GR {ENTER} sim 100ns {ENTER} H "
                   "GR {ENTER}"},
        ScriptCase{"Qf1810Reset", Inputs("QF1810", "cpu", true),
                   "{ENTER} simu cpu {ENTER}H GSR {ENTER} sim 100ns {ENTER} L "
                   "GSR{ENTER}"},
        ScriptCase{"Qf1700Reset", Inputs("QF1700", "cpu", true),
                   "{ENTER} simu cpu {ENTER}H PRLD {ENTER} sim 100ns {ENTER} L "
                   "PRLD{ENTER}"},
        ScriptCase{"LowerCaseFamilyStillGetsItsPulse",
                   Inputs("qf1400", "cpu", true),
                   "{ENTER} simu cpu {ENTER}H GSR {ENTER} sim 100ns {ENTER} L "
                   "GSR{ENTER}"},
        ScriptCase{"Qf1520HasNoPulse", Inputs("QF1520", "cpu", true, "RUN.CMD"),
                   "{ENTER} simu cpu {ENTER}RUN.CMD {ENTER}"},
        ScriptCase{"NoResetNoCommandFile", Inputs("QF1400", "cpu", false),
                   "{ENTER} simu cpu {ENTER}"},
        ScriptCase{"CommandFileTrailingBlanksCut",
                   Inputs("QF1520", "cpu", false, "RUN.CMD   "),
                   "{ENTER} simu cpu {ENTER}RUN.CMD {ENTER}"},
        ScriptCase{"ModulesGiveSPrefix",
                   Inputs("QF1400", "cpu", false, nullptr, true),
                   "{ENTER} simu Scpu {ENTER}"},
        ScriptCase{"TnlDataGiveSPrefix",
                   Inputs("QF1400", "cpu", false, nullptr, false, "TNL:cpu"),
                   "{ENTER} simu Scpu {ENTER}"},
        ScriptCase{"TnlOfAnotherDesignDoesNot",
                   Inputs("QF1400", "cpu", false, nullptr, false, "TNL:alu"),
                   "{ENTER} simu cpu {ENTER}"},
        ScriptCase{"SnlDataNoPrefix",
                   Inputs("QF1400", "cpu", false, nullptr, false, "SNL:cpu"),
                   "{ENTER} simu cpu {ENTER}"},
        ScriptCase{"EightCharacterCut",
                   Inputs("QF1400", "counter8", false, nullptr, true),
                   "{ENTER} simu Scounter {ENTER}"},
        ScriptCase{"LongNameCut",
                   Inputs("QF1400", "arithmetic", false, nullptr, true),
                   "{ENTER} simu Sarithme {ENTER}"},
        ScriptCase{"LongNameWithoutPrefixKept",
                   Inputs("QF1400", "arithmetic", false),
                   "{ENTER} simu arithmetic {ENTER}"},
        ScriptCase{"Qf1700NeverPrefixed",
                   Inputs("QF1700", "cpu", false, nullptr, true, "TNL:cpu"),
                   "{ENTER} simu cpu {ENTER}"},
        ScriptCase{"NotationCharactersTypedLiterally",
                   Inputs("QF1520", "a+b", false, "R(1)~{X}.CMD"),
                   "{ENTER} simu a{+}b {ENTER}R{(}1{)}{~}{{}X{}}.CMD {ENTER}"}),
    [](const ::testing::TestParamInfo<ScriptCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

} // namespace
} // namespace kelt
