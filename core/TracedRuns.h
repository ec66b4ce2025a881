// The tool runs KELT had observed: a start asked to be observed
// (StartRequest::observe) runs under the observer program, and once it has
// ended the launcher notes what it did to files here. The step that ran it
// takes the runs when it ends and keeps what its tools read. Process-wide,
// like the launcher: one step at a time runs in a KELT process.
#pragma once

#include "AccessList.h"

#include <functional>
#include <string>
#include <vector>

namespace kelt {

struct TracedRun {
  std::string command; // as the user sees it ("snl cpu.1 > snl.log")
  AccessList accesses;
  // The batch file the run's interpreter ran, when it was one (absolute).
  std::string script;
};

// Whether starts asked to be observed are: on by default, off with
// KELT_OBSERVE=0 in the environment or as the project's setting says.
void SetObservingTools(bool on);
bool ObservingTools();

// The launcher, once an observed start has ended (or could not be
// observed: the list says why).
void NoteTracedRun(TracedRun run);
// The runs noted since the last take, in order, for which `mine` is true
// (all without it); the others stay.
std::vector<TracedRun>
TakeTracedRuns(const std::function<bool(const TracedRun&)>& mine = {});
// Forgets the runs noted so far (a step begins).
void ClearTracedRuns();

// Who is told, once per process, that tool runs could not be observed
// here and steps are judged by the files their rules name. Without one,
// nobody is.
void SetObservationNotice(std::function<void(const std::string&)> notice);

} // namespace kelt
