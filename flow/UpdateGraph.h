// The flow as a graph of the steps that make data, for bringing the board
// up to date: which files each step reads and makes, which option record it
// runs with, which steps come before it, and for which designs it applies.
// Window programs (editors, the simulator, the waveform viewer) are no
// steps of it. The graph is data (UpdateGraph.cpp); UpdatePlan judges it.
#pragma once

#include "record/StepRules.h"

#include <span>
#include <string>
#include <vector>

namespace kelt::flow {

// The stages Bring Up to Date runs, in their order. Not the chart's steps:
// the implementation step of a VHDL or ABEL design is two stages (synthesis,
// then the vendor chain); each node names the ChartStep it runs in.
enum class UpdateStage {
  Netlist,        // the functional-simulation netlist
  Synthesis,      // VHDL and ABEL designs
  Implementation, // the vendor chain of the family
  TimingData,     // the timing-simulation network
  Download,       // only when asked for
};

// A set of files a step reads or makes, named for the design.
enum class FileSet {
  SchematicSheets,    // every sheet in the project's SCH directory
  DesignFile,         // the VHDL or ABEL source
  SynthesisNetlist,   // wir\E.1
  SynthesisMade,      // the compiled entity and the generated sheet
  GuideAndCstFiles,   // named by HTR.PRO
  NetlisterReport,    // snl.log, or simprep.out for the EPLD family
  ImplementationOut,  // the configuration data and report (or .prg)
  ImplementationMade, // what else the implementation makes: the translation
                      // and the timing data it exports
  TimingInputs,       // the vendor's timing data and translation
  TimingNetwork,      // what the timing run leaves (its log)
};

// The options a step runs with, as they would be written for its tools;
// for the simulation steps, the netlister their run takes.
enum class OptionSet {
  None,
  Synthesis,
  Implementation,
  FunctionalNetlist,
  TimingNetlist
};

// The simulation steps apply where the design type is simulated
// (SimulationStepsFor), the synthesis to VHDL and ABEL designs.
enum class Applies {
  FunctionalSimulation,
  TimingSimulation,
  Synthesized,
  Every
};

struct UpdateNode {
  UpdateStage stage;
  const char* name;  // on the command line and in the run record
  const char* title; // in the plan and the reasons
  ChartStep chartStep;
  Applies applies;
  bool onlyWhenAsked;
  std::span<const FileSet> inputs;
  std::span<const FileSet> outputs;
  OptionSet options;
  std::span<const UpdateStage> after; // steps whose products it reads
  // The programs whose run is this step's run (as ProgramName gives them).
  std::span<const char* const> programs;
};

// The steps in the order they run.
std::span<const UpdateNode> UpdateGraph();
const UpdateNode& NodeOf(UpdateStage stage);

// Whether the step belongs to the design's flow.
bool NodeApplies(const UpdateNode& node, const DesignFiles& design);

// The netlister the timing step's run takes, by the project's FUNCSIM mark
// as KELT.INI holds it now (TimingNetlister).
std::string TimingNetlisterOf(const DesignFiles& design);

// The paths of a set for the design, as on disk where they exist (names
// looked up through `names`), sorted; a file that should be there but is
// not is listed under its expected name.
std::vector<std::string> FilesOf(FileSet set, const DesignFiles& design,
                                 NameResolver& names);

} // namespace kelt::flow
