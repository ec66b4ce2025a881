// Running and judging one synthesis step.
#include "SynthesisStep.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Launcher.h"
#include "core/RunObserver.h"
#include "core/StartupHooks.h"
#include "core/ToolWatch.h"
#include "synth/SynthesisLines.h"

namespace kelt {
namespace {

// Runs one tool command through a batch file in the project directory and judges it by whether its
// output file can then be opened. RunStep clears the old log and host error file, changes
// directory, writes the batch file and launches it; trouble before the launch gives NotRun. What
// the tool returned goes to the verdict and does not decide the outcome. The helpers share the DOS
// error state, so each probe clears it before a later CheckDosError looks.
constexpr const char* kHostErrorFile = "hostenv.err";

std::string StepLogName() {
  return BatchNameStem() + ".log";
}

} // namespace

bool CanOpenFile(const std::string& path) {
  const int number = FreeFile();
  FOpens(path, number);
  const bool opened = !DosError();
  if (opened) {
    FClose(number);
  }
  // A file that is not there is an answer here, not a fault: left set, the error would bring up a
  // box at the caller's next CheckDosError.
  ClearDosError();
  return opened;
}

std::string StepBatchPath(const std::string& directory) {
  return JoinPath(directory, BatchNameStem() + ".bat");
}

std::string StepLogPath(const std::string& directory) {
  return JoinPath(directory, StepLogName());
}

bool DeleteIfPresent(const std::string& path, const std::string& routine) {
  if (!Exist(path)) {
    ClearDosError();
    return true;
  }
  KillFile(path);
  return !CheckDosError(routine + ": Deleting " + path);
}

// An old outputFile is not removed here, so a caller that wants this run's file judged deletes it
// first, as Synthesize does before compiling.
StepOutcome RunStep(const Command& command, const std::string& outputFile,
                    const std::string& directory, StepVerdict* verdict) {
  StepVerdict unused;
  StepVerdict& judged = verdict != nullptr ? *verdict : unused;
  SynthesisDebugBox("DBG:\nCommand line:\n" + command.Text() + "\nTest for:\n" +
                    outputFile);
  if (!DeleteIfPresent(StepLogPath(directory), "RunSynthStep")) {
    judged.Fail(StepLogPath(directory) + " could not be deleted");
    return StepOutcome::NotRun;
  }
  // The batch file is started as a path under ".", so the directory must be the current one by
  // then.
  if (!ChangeDir(directory)) {
    CheckDosError("RunSynthStep: Changing to " + directory);
    judged.Fail("could not change to " + directory);
    return StepOutcome::NotRun;
  }
  if (!DeleteIfPresent(JoinPath(directory, kHostErrorFile), "RunSynthStep")) {
    judged.Fail(JoinPath(directory, kHostErrorFile) + " could not be deleted");
    return StepOutcome::NotRun;
  }
  const std::string batch = StepBatchPath(directory);
  // The log goes in by bare name, since the batch file runs inside the directory.
  RewriteFile(batch, StepBatchText(command, StepLogName()));
  if (CheckDosError("RunSynthStep: Creating " + batch)) {
    judged.Fail(batch + " could not be written");
    return StepOutcome::NotRun;
  }
  // Named with its directory: a bare name would be looked for on PATH too.
  // Whoever follows tool output sees the tool's line and its log, and the
  // run is reported under the tool's line, not the batch file's name.
  judged.Take(ShellAndWait(
      {.command = Command().Arg(JoinPath(".", BatchNameStem() + ".bat")),
       .style = WindowStyle::Minimized,
       .toolLine = command.Text(),
       .outputFile = StepLogPath(directory),
       .observe = true}));
  // With no file to test there is nothing to succeed by; ClearWorkingLibrary runs its command this
  // way and ignores the result.
  if (outputFile.empty()) {
    return StepOutcome::Failed;
  }
  if (!CanOpenFile(JoinPath(directory, outputFile))) {
    judged.FileMissing(JoinPath(directory, outputFile));
    return StepOutcome::Failed;
  }
  return StepOutcome::Succeeded;
}

bool RunSynthStep(const Command& command, const std::string& outputFile,
                  const std::string& directory) {
  return RunStep(command, outputFile, directory) == StepOutcome::Succeeded;
}

// The step's own error file comes before the log: a failed compilation of "top" offers top.lis,
// and the step log if that cannot be opened. The schematic step passes no error file and goes
// straight to the log.
void ReportStepFailure(const std::string& errorFile,
                       const std::string& directory,
                       const std::string& stepName) {
  std::string shown;
  if (!errorFile.empty() && CanOpenFile(JoinPath(directory, errorFile))) {
    shown = JoinPath(directory, errorFile);
  } else if (CanOpenFile(StepLogPath(directory))) {
    shown = StepLogPath(directory);
  }
  User().Beep();
  if (shown.empty()) {
    SynthesisBox(stepName + " did not complete", Icon::Exclamation);
    return;
  }
  if (SynthesisBox(stepName + " did not complete.  View errors?",
                   Icon::Exclamation, Buttons::YesNo) == Answer::Yes) {
    ViewInNotepad(shown);
  }
}

void ViewInNotepad(const std::string& path) {
  // Notepad gets the file's own spelling: it was found in any case. Shown,
  // not judged.
  (void)ToolLaunch(
      {.command = Command("notepad ").Arg(ResolvePath(path)), .viewer = true});
}

} // namespace kelt
