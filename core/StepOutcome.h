// How a step, or one program run of a step, came out: the one outcome both
// front ends and the modules' own step runs report. Why it failed is the
// step's StepVerdict (ToolResult.h); this only says which way it went.
#pragma once

namespace kelt {

enum class StepOutcome {
  Succeeded,   // it did its work (a run judged by its output: the file is
               // there)
  Failed,      // it ran and failed
  NotRun,      // nothing ran: a file it needs could not be deleted or
               // written (the error box has said which)
  NeedsWindow, // it asked for what only a window can give (a dialog to
               // answer, a window program): a run without windows ends there
};

} // namespace kelt
