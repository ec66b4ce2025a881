// The synthesis run: synth.ini, then compile, hierarchy, synthesis and
// schematic steps, each judged by its output file, then the report.
#include "synth/Synthesis.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "synth/SynthesisLines.h"
#include "synth/SynthesisStep.h"

namespace kelt {
namespace {

constexpr const char* kRoutine = "Synthesize";

// Removes the lock file the tools may leave behind.
bool DeleteLock(const std::string& directory) {
  return DeleteIfPresent(JoinPath(directory, "hac.lck"), kRoutine);
}

// What a step's outcome means for the run: true to go on. A step that could
// not run has had its DOS error box; a failed one gets the failure report.
bool StepSucceeded(StepOutcome outcome, const std::string& errorFile,
                   const std::string& directory, const std::string& stepName) {
  if (outcome == StepOutcome::Failed) {
    ReportStepFailure(errorFile, directory, stepName);
  }
  return outcome == StepOutcome::Done;
}

} // namespace

int Synthesize(const std::string& directory, const std::string& design,
               const std::string& technology) {
  const std::string d = design.substr(0, design.find('.'));
  const SynthesisOptionsRecord& options = SynthesisOptions();
  const SynthesisAdvancedOptionsRecord& advanced = SynthesisAdvancedOptions();
  const std::string e = advanced.entityName;
  const std::string text = SynthIniText(options, advanced, technology);

  if (!DeleteIfPresent(JoinPath(directory, e + ".rpt"), kRoutine)) {
    return 0;
  }
  // Replaced as a whole: a failed write leaves the previous file.
  const std::string ini = JoinPath(directory, "synth.ini");
  RewriteFile(ini, text + CRLF());
  if (CheckDosError(std::string(kRoutine) + ": Writing " + ini)) {
    return 0;
  }
  SynthesisDebugBox("(DBG: synth.ini)\n" + text);

  // Compile. The old listing and library entry go first, so that what is
  // judged is this run's.
  const std::string compiled = CompiledFile(e);
  if (!DeleteLock(directory) ||
      !DeleteIfPresent(JoinPath(directory, d + ".lis"), kRoutine) ||
      !DeleteIfPresent(JoinPath(directory, compiled), kRoutine)) {
    return 0;
  }
  if (!StepSucceeded(RunStep(CompileCommand(d), compiled, directory),
                     d + ".lis", directory, "VHDL compilation")) {
    return 0;
  }

  // Hierarchy: rewrites the compiled entry in place.
  const std::string word = HierarchyWord(advanced.hierarchy);
  if (!word.empty()) {
    if (!DeleteLock(directory) ||
        !StepSucceeded(RunStep(HierarchyCommand(word, d), compiled, directory),
                       "synth.log", directory, "Synthesis")) {
      return 0;
    }
  }

  if (advanced.onlyCompileVhdl != 0) {
    SynthesisBox("VHDL compilation complete", Icon::Exclamation);
    return 1;
  }

  // Synthesis into the netlist the implementation reads.
  const std::string netlist = NetlistFile(e);
  if (!DeleteLock(directory) ||
      !DeleteIfPresent(JoinPath(directory, netlist), kRoutine) ||
      !StepSucceeded(
          RunStep(SynthCommand(options, advanced, e), netlist, directory),
          "synth.err", directory, "Synthesis")) {
    return 0;
  }

  // The schematic is for viewing only: without it the implementation can
  // still go on.
  if (options.generateSchematic != 0) {
    const std::string schematic = SchematicFile(e);
    if (!DeleteIfPresent(JoinPath(directory, schematic), kRoutine)) {
      return 0;
    }
    const StepOutcome outcome =
        RunStep(SchematicCommand(e), schematic, directory);
    if (outcome == StepOutcome::NotRun) {
      return 0;
    }
    if (!StepSucceeded(outcome, {}, directory, "Schematic creation")) {
      return 1;
    }
  }

  const std::string report = JoinPath(directory, e + ".rpt");
  if (CanOpenFile(report)) {
    if (SynthesisBox("Synthesis complete.  View report?", Icon::Exclamation,
                     Buttons::YesNo) == Answer::Yes) {
      ViewInNotepad(report);
    }
  } else {
    SynthesisBox("Synthesis complete", Icon::None);
  }
  return 1;
}

} // namespace kelt
