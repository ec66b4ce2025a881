// Ctrl-C, a hang-up and a terminate request, caught for the event loop.
// The handler only writes a byte into a pipe (keeping errno as it was);
// the event loop reads it and runs the front end's reaction, which stops
// the waited tool the way the Stop command does and then ends the program.
// A signal ignored by whoever started the program stays ignored.
// A broken pipe is no signal here: SIGPIPE is ignored, so a write to a
// closed standard output fails with EPIPE and the writer decides.
#pragma once

#include <csignal>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace kelt {

class StopSignals {
public:
  // Catches SIGINT, SIGTERM and SIGHUP and ignores SIGPIPE while it lives;
  // one of the three that is ignored already (as nohup leaves SIGHUP) stays
  // ignored and never reaches onSignal.
  // onSignal runs on the event loop once for every burst of signals. When
  // the pipe cannot be made nothing is installed and Problem() says why:
  // the caller then refuses to run rather than be killed outright later.
  explicit StopSignals(std::function<void()> onSignal);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Why the signals are not caught; empty when they are.
  const std::string& Problem() const { return m_problem; }
  // The number of the last signal caught, 0 before any.
  int LastSignal() const;

private:
  static void Handler(int signal);

  std::function<void()> m_onSignal;
  std::string m_problem;
  std::unique_ptr<QSocketNotifier> m_notifier;
  struct sigaction m_old[4]{};
  // Which of the caught ones have our handler; one that was ignored when
  // we came is left as it was.
  bool m_installed[3]{};
};

} // namespace kelt
