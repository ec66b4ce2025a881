// The observer's child: the side of the fork that becomes the tool.
#pragma once

#include <csignal>

namespace kelt::observe {

// The signals the observer ignores, and what they were set to before: the
// tool gets them back as they were.
inline constexpr int kSessionSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct ChildSetup {
  char** command = nullptr; // PROGRAM, ARG..., null
  int requestFd = -1;       // to the parent: 'S' (trace me) or 'U' why
  int answerFd = -1;        // from the parent: 'T' (traced) or 'U'
  const struct sigaction* sessionActions = nullptr; // per kSessionSignals
};

// Asks the parent to trace it, waits for its answer, puts on the file-call
// filter and runs the command; reports why over requestFd and runs the
// command untraced where tracing is not possible. Never returns: a command
// that cannot be run ends the child with 127, as a shell does.
[[noreturn]] void RunChild(const ChildSetup& setup);

} // namespace kelt::observe
