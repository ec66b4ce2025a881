// The dependency rules of the flow chart's steps, as data: which file (or
// recorded run) is each step's product, which inputs must not be newer than
// it, and which programs only show a result. StepState reads these tables;
// nothing else decides what a step depends on.
#pragma once

#include "core/FileLayer.h"
#include "core/RunObserver.h"

#include <span>
#include <string>
#include <vector>

namespace kelt::flow {

// A file, or a moment, a rule talks about.
enum class FileKind {
  DesignSource,         // the design file the editor writes
  SimulationData,       // what the functional netlisting leaves behind
  ZpfPro,               // the vendor profile
  HtrPro,               // the place-and-route parameters
  EpfitOpt,             // the EPLD fitter options
  GuideFile,            // named by HTR.PRO's guide= entry
  ConstraintsFile,      // named by HTR.PRO's cstfile= entry
  ImplementationOutput, // the implementation's products
  BitFile,              // the configuration data the download sends
  Translation,          // the design's current translation
  TimingData,           // the vendor's timing data
  LastGoodRun,          // not a file: the end of the step's last good run
};

// What a step is judged by: its product, and the name a missing product
// is reported under.
struct StepRule {
  ChartStep step;
  FileKind product;
};

// An input must not be newer than the product; a required input that is
// missing makes the step out of date.
struct FreshnessRule {
  ChartStep step;
  FileKind input;
  FileKind product;
  bool required;
};

std::span<const StepRule> StepRules();
std::span<const FreshnessRule> FreshnessRules();

// The design a rule's files are named after.
struct DesignFiles {
  std::string projectDirectory;
  std::string designName; // as in the status table ("cpu.1", "top.vhd")
  std::string designType; // "SCHEMATIC", "VHDL", "ABEL"
  std::string family;     // "QF1200", "QF1700", ...
};

// The candidate paths of a file kind, in the order they are reported when
// all are missing (the first one is named). Several candidates: the newest
// existing one counts. Empty for LastGoodRun and for files that HTR.PRO does
// not name.
// Names are looked up through `names` when given (one listing per
// directory), else one by one.
std::vector<std::string> CandidatePaths(FileKind kind,
                                        const DesignFiles& design,
                                        NameResolver* names = nullptr);

// The program word of a command text, without directory or extension,
// lower-cased ("qbuild", "runtsim").
std::string ProgramName(const std::string& commandText);

// Programs that only show what another one made (a log in the editor):
// their runs are recorded but never decide a step's state.
bool IsViewerProgram(const std::string& commandText);

// The log a run's result is read from, or empty: the file its output was
// redirected into, else the report its program is known to write.
std::string RunLogPath(const std::string& commandText,
                       const std::string& directory,
                       const std::string& designName);

// What the chart and the history call a step.
const char* StepTitle(ChartStep step);

} // namespace kelt::flow
