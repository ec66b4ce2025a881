// One step of the synthesis run: the tool command run through the step
// batch file in the project directory with its output in the step log,
// judged by the presence of its output file; the report of a failed step;
// and the boxes of the synthesis module, which carry no title.
#pragma once

#include "core/Command.h"
#include "core/StepOutcome.h"
#include "core/ToolResult.h"
#include "core/UserPort.h"
#include "synth/SynthesisBoxes.h"

#include <string>

namespace kelt {

// True when the file can be opened for reading (a directory cannot).
bool CanOpenFile(const std::string& path);

// Runs the command in the directory through the step batch file and judges
// it by the output file (relative to the directory; empty: none, the step
// then counts as failed): Succeeded when the output file is there, Failed
// when the step ran and left none, NotRun when a file of the step could not
// be deleted or written (the DOS error box has said which). Leaves the
// directory as the current one. The verdict, when given, takes the tool's
// result and a missing output file.
StepOutcome RunStep(const Command& command, const std::string& outputFile,
                    const std::string& directory,
                    StepVerdict* verdict = nullptr);
// The same, as a yes or no.
bool RunSynthStep(const Command& command, const std::string& outputFile,
                  const std::string& directory);

// Tells that the step did not complete and offers the error file (relative
// to the directory; may be empty), else the step log, in Notepad.
void ReportStepFailure(const std::string& errorFile,
                       const std::string& directory,
                       const std::string& stepName);

// The step batch file and step log of a directory (base name from start-up).
std::string StepBatchPath(const std::string& directory);
std::string StepLogPath(const std::string& directory);

// Deletes the file when it is there. False (after the DOS error box naming
// the routine and the file) when it is there and cannot be deleted: a step
// must not be judged by an output file left from an earlier run.
bool DeleteIfPresent(const std::string& path, const std::string& routine);

// Notepad with the file, waited for; the main window stays where it is.
void ViewInNotepad(const std::string& path);

} // namespace kelt
