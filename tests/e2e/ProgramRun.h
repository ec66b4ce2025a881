// The one driver of the end-to-end tests that start the real program, with
// windows on the test's display or from the command line without any: a
// demo installation written by the real generator in the test's directory,
// each run started there with that installation's environment (and the
// stand-ins first on PATH), its standard output and error kept in files,
// waited for with the tests' one wait (tests/support/Wait.h) and reaped.
// A run still going when the test ends fails it, and so does any process
// the program started (its tools, what they started) that outlives the
// test: every one carries the test's mark in its environment.
#pragma once

#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelt::test {

using namespace std::chrono_literals;

// The longest a run is waited for to its end by Result(): the test's own
// time limit comes first.
inline constexpr std::chrono::milliseconds kProgramTimeout = 3min;

// How a run ended, with what it wrote.
struct Finished {
  int status = -1; // exit status, -1 when it did not exit normally
  std::string out;
  std::string err;
};

// One start of the program.
struct ProgramStart {
  std::vector<std::string> arguments;
  // The X display its windows go to; empty: none at all (no DISPLAY,
  // WAYLAND_DISPLAY or QT_QPA_PLATFORM), as on a build server.
  std::string display;
  // Set for this run over the test's environment and the installation's.
  std::vector<std::pair<std::string, std::string>> environment;
  // Standard output is a pipe whose reader is gone before the program
  // writes.
  bool closedOutput = false;
};

// A started program, owned by the fixture that started it.
class ProgramRun {
public:
  ProgramRun(std::string description, std::string outPath, std::string errPath);
  // Still running: the test fails; it is killed and reaped.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Starts it; false with the reason when it could not be.
  bool Spawn(const std::vector<std::string>& argv,
             const std::vector<std::string>& environment,
             const std::string& directory, bool closedOutput,
             std::string& error);

  pid_t Pid() const { return m_pid; }
  // True until it has ended; reaps it then.
  bool Running();
  // Waits until it has ended; false (still running) after the timeout.
  [[nodiscard]] bool WaitEnded(std::chrono::milliseconds timeout = 20s);
  // Sends the signal while it runs.
  void Signal(int signal);
  // Ends it with SIGKILL and reaps it.
  void Kill();
  // Once ended: whether it exited (rather than died of a signal), and
  // with what status (-1 when it did not exit).
  bool Exited() const;
  int ExitCode() const;
  // What it has written so far.
  std::string Out() const;
  std::string Err() const;
  // Waits for its end (at most kProgramTimeout: then the test fails and it
  // is killed) and gives what it wrote.
  Finished Result();
  // Its command line, for messages.
  const std::string& Description() const { return m_description; }

private:
  std::string m_description;
  std::string m_outPath;
  std::string m_errPath;
  pid_t m_pid = -1;
  bool m_ended = false;
  int m_raw = -1; // waitpid's status; -1 when the end was not seen
};

// A demo installation in a temporary directory and the runs of the program
// started on it.
class DemoProgramTest : public ::testing::Test {
protected:
  void SetUp() override;
  // Reaps every run (one still going fails the test), fails the test for
  // processes of the program left running and ends them; on a failure
  // shows what the runs wrote.
  void TearDown() override;

  // Starts the program in the test's directory. A start that fails fails
  // the test; the run is there all the same (it has ended).
  ProgramRun& StartProgram(const ProgramStart& start);
  // What the installation sets: SDIR, KDEV, KDEVEPLD.
  std::string Installation(const std::string& name) const;
  // The installation's settings without PATH (which the stand-in set-up
  // owns).
  const std::vector<std::pair<std::string, std::string>>&
  InstallationSettings() const {
    return m_installation;
  }
  // The demo's sample project.
  std::string Project() const { return dir / "demo/projects/demo"; }

  // Ends every run and checks for leftovers now, before the fixture's
  // members (the stand-in environment) go; TearDown does it otherwise.
  void EndRuns();

  TempDir dir;

private:
  TempDir m_outputs;
  std::vector<std::pair<std::string, std::string>> m_installation;
  std::string m_mark; // NAME=VALUE in the environment of all it starts
  std::deque<std::unique_ptr<ProgramRun>> m_runs;
  bool m_ended = false;
};

} // namespace kelt::test
