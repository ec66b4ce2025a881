// The update graph's simulation steps follow the design type's simulation
// steps, and the timing step's product is named after the design's stem.
#include "flow/UpdateGraph.h"
#include "simulate/SimulationSteps.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kelt::flow {
namespace {

// Checks which simulation nodes of the update graph apply to a design and where its timing network
// is found. The first test holds NodeApplies against SimulationStepsFor for three design types, so
// the two must change together. The second asks FilesOf for a path without creating any file.
TEST(UpdateGraph, SimulationStepsApplyWhereTheDesignTypeSimulates) {
  for (const char* type : {"SCHEMATIC", "VHDL", "ABEL"}) {
    SCOPED_TRACE(type);
    const DesignFiles design{"/p", "d.1", type, "QF1200"};
    const SimulationSteps steps = SimulationStepsFor(type);
    EXPECT_EQ(NodeApplies(NodeOf(UpdateStage::Netlist), design),
              steps.functional);
    EXPECT_EQ(NodeApplies(NodeOf(UpdateStage::TimingData), design),
              steps.timing);
  }
}

TEST(UpdateGraph, TimingNetworkIsTheLogOfTheDesignsStem) {
  kelt::test::TempDir dir;
  struct Row {
    const char* design;
    const char* type;
    const char* family;
    const char* log;
  } rows[] = {
      {"cpu.1", "SCHEMATIC", "QF1200", "cpu.log"},
      {"DECODER.VHD", "VHDL", "QF1200", "DECODER.log"},
      {"DECODER.VHD", "VHDL", "QF1810", "snl.log"},
      {"DECODER.VHD", "VHDL", "QF1700", "simprep.out"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.design) + " " + row.family);
    NameResolver names;
    const DesignFiles design{dir.Path(), row.design, row.type, row.family};
    EXPECT_EQ(FilesOf(FileSet::TimingNetwork, design, names),
              std::vector<std::string>{dir / row.log});
  }
}

} // namespace
} // namespace kelt::flow
