// The observer's child: the side of the fork that becomes the tool.
#pragma once

#include <csignal>
#include <string>

namespace kelt::observe {

// The signals the observer ignores, and what they were set to before: the
// tool gets them back as they were.
inline constexpr int kSessionSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct ChildSetup {
  char** command = nullptr; // PROGRAM, ARG..., null
  int requestFd = -1;       // to the parent: 'S' (trace me) or 'U' why
  int answerFd = -1;        // from the parent: 'T' (traced) or 'U'
  const struct sigaction* sessionActions = nullptr; // per kSessionSignals
  // Run with the preload library: `program` (the search's result) is
  // executed without the filter, with `environment` (NAME=VALUE, null
  // ended) put into its environment. Otherwise the command is searched
  // for on PATH under the filter.
  bool preload = false;
  const char* program = nullptr;
  char* const* environment = nullptr;
};

// Asks the parent to trace it, waits for its answer, puts on the file-call
// filter (or the preload library) and runs the command; reports why over
// requestFd and runs the command untraced where tracing is not possible. Never
// returns: a command that cannot be run ends the child with 127, as a shell
// does.
[[noreturn]] void RunChild(const ChildSetup& setup);

// Puts the file-call filter on this process; empty, else what failed. Only
// for a process that is traced already.
std::string PutOnFilter();

// The start of a static program from a process of a preloaded run (which
// the observer traces): the filter on, then `path` run with `argv`; a
// failure ends it with 127.
[[noreturn]] void RunFiltered(const char* path, char** argv);

} // namespace kelt::observe
