// The synthesis run: synth.ini, then compile, hierarchy, synthesis and
// schematic steps, each judged by its output file, then the report.
#include "synth/Synthesis.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/StepRestoreHook.h"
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
  return outcome == StepOutcome::Succeeded;
}

} // namespace

int Synthesize(const std::string& directory, const std::string& design,
               const std::string& technology, StepVerdict* verdict) {
  StepVerdict unused;
  StepVerdict& judged = verdict != nullptr ? *verdict : unused;
  // Every way out without a judged step: its box has said why.
  auto stop = [&judged](const std::string& why) {
    judged.Fail(why);
    return 0;
  };
  const std::string d = design.substr(0, design.find('.'));
  const SynthesisOptionsRecord& options = SynthesisOptions();
  const SynthesisAdvancedOptionsRecord& advanced = SynthesisAdvancedOptions();
  const std::string e = advanced.entityName;
  const std::string text = SynthIniText(options, advanced, technology);

  if (!DeleteIfPresent(JoinPath(directory, e + ".rpt"), kRoutine)) {
    return stop(JoinPath(directory, e + ".rpt") + " could not be deleted");
  }
  // Replaced as a whole: a failed write leaves the previous file.
  const std::string ini = JoinPath(directory, "synth.ini");
  RewriteFile(ini, text + CRLF());
  if (CheckDosError(std::string(kRoutine) + ": Writing " + ini)) {
    return stop(ini + " could not be written");
  }
  SynthesisDebugBox("(DBG: synth.ini)\n" + text);
  // Products restored instead of made: the message line says so, and there
  // is no report of a run to offer.
  if (RestoredInsteadOfRun("synth"))
    return 1;

  // Compile. The old listing and library entry go first, so that what is
  // judged is this run's.
  const std::string compiled = CompiledFile(e);
  if (!DeleteLock(directory) ||
      !DeleteIfPresent(JoinPath(directory, d + ".lis"), kRoutine) ||
      !DeleteIfPresent(JoinPath(directory, compiled), kRoutine)) {
    return stop("the files of an earlier compilation could not be deleted");
  }
  if (!StepSucceeded(RunStep(CompileCommand(d), compiled, directory, &judged),
                     d + ".lis", directory, "VHDL compilation")) {
    return stop("VHDL compilation did not complete");
  }

  // Hierarchy: rewrites the compiled entry in place.
  const std::string word = HierarchyWord(advanced.hierarchy);
  if (!word.empty()) {
    if (!DeleteLock(directory) ||
        !StepSucceeded(
            RunStep(HierarchyCommand(word, d), compiled, directory, &judged),
            "synth.log", directory, "Synthesis")) {
      return stop("the hierarchy step did not complete");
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
      !StepSucceeded(RunStep(SynthCommand(options, advanced, e), netlist,
                             directory, &judged),
                     "synth.err", directory, "Synthesis")) {
    return stop("Synthesis did not complete");
  }

  // The schematic is for viewing only: without it the implementation can
  // still go on.
  if (options.generateSchematic != 0) {
    const std::string schematic = SchematicFile(e);
    if (!DeleteIfPresent(JoinPath(directory, schematic), kRoutine)) {
      return stop(JoinPath(directory, schematic) + " could not be deleted");
    }
    const StepOutcome outcome =
        RunStep(SchematicCommand(e), schematic, directory, &judged);
    if (outcome == StepOutcome::NotRun) {
      return stop("the schematic step could not run");
    }
    if (!StepSucceeded(outcome, {}, directory, "Schematic creation")) {
      judged.Fail("Schematic creation did not complete");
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
