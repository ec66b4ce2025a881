// The exploration from the command line, without windows:
//   kelt --explore --placement 1-4 --routing 1-4 [--switch NAME]
//        [--engine local|slurm] [--slotCount N] [--partition P]
//        [--licenses NAME:COUNT] [--project DIR] [--design NAME]
// Progress goes to standard error, the results table to standard output
// and into explore/results.csv. Exit status 0 when every variant ran (some
// may have failed), 1 when none succeeded or the exploration was stopped
// (Ctrl-C) or could not run, 2 for bad usage.
#pragma once

#include "explore/ExploreVariants.h"
#include "explore/engine/ExploreEngine.h"

#include <optional>
#include <string>
#include <vector>

namespace kelt::cli {

struct ExploreArguments {
  bool isExplore = false;
  flow::ExploreChoice choice;
  std::string engine; // empty: the remembered one
  std::optional<int> slotCount;
  std::optional<std::string> partition;
  std::optional<std::string> licenses;
  std::string project;
  std::string design;
  std::string error; // bad usage: why
};

// Reads the arguments after the program name; isExplore is false when they
// hold no --explore.
ExploreArguments ParseExploreArguments(const std::vector<std::string>& args);

class RunInterruption;

// Runs the exploration (console user port, launcher and the signals that
// interrupt the record given installed by the caller) with `keltProgram` as
// the program of every variant; returns the exit status. An interrupt (Ctrl-C,
// a hang-up, a terminate request) ends every variant running, as the window's
// Stop does; before the variants start, none is started.
int RunExplore(const ExploreArguments& arguments,
               const std::string& keltProgram, RunInterruption& interruption);

} // namespace kelt::cli
