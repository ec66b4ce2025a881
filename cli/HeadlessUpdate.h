// `kelt --update`: brings the board up to date without a window. Before
// any run it says, for each step of the design, "kelt: <step>: up to date"
// or "kelt: <step>: out of date: <reason>"; --dry-run stops there. Then the
// out-of-date steps run in order through the headless steps, each judged
// again just before it runs, until one fails, is stopped or needs a window.
#pragma once

#include "RunArguments.h"

namespace kelt::cli {

class HeadlessLauncher;
class RunInterruption;

// After the start-up checks, with the design chosen. Exit status: 0 when
// every step is up to date at the end (for --dry-run: already), 1 when a
// step failed or was stopped (or, for --dry-run, one is out of date), 2 when
// a step needs a window.
int RunHeadlessUpdate(const HeadlessRequest& request,
                      HeadlessLauncher& launcher,
                      const RunInterruption& interruption);

} // namespace kelt::cli
