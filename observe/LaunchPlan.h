// How kelt-observe starts the tool. A dynamic program runs with the
// preload library, which records its file calls inside the process
// without stopping it; anything else (a static program, a set-user-ID one,
// a command that will not run) is traced at its file calls. The search of
// PATH is made here as exec would make it, so its lookups are listed as
// the tracer would list them.
#pragma once

#include <string>
#include <vector>

#include "core/AccessList.h"

namespace kelt::observe {

struct LaunchPlan {
  bool preload = false;
  std::string program; // what to execute, as the search found it
  // The search's accesses: each name missing on the way, each program run.
  std::vector<FileAccess> lookups;
};

// `command` as execvp would run it from `cwd`, the names missing on the
// way credited to `self`; preload false unless the program found can load
// the library.
LaunchPlan PlanLaunch(const std::string& command, const std::string& self,
                      const std::string& cwd);

} // namespace kelt::observe
