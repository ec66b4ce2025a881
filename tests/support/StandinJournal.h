// Reading the stand-in tools' journal (format in standin/JournalFormat.h)
// and setting up their environment for a test: stand-ins first on PATH, a
// fresh journal, settings per tool, and no stand-in left running afterwards.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelt::test {

struct StandinRun {
  std::int64_t pid = 0;
  std::string tool; // the name it was started by ("simora", "runTsim.bat")
  std::string cwd;
  std::vector<std::string> args;
  std::vector<std::string> keys; // one entry per key, in the key notation
  bool ready = false;            // window shown and focused
  std::string size;              // last window size, "<width>x<height>"
  bool closed = false;           // window closing (written before it goes)
  bool ended = false;
  int exitCode = 0;
  bool forkedChild = false; // a child the tool forked (STUBBORN)
  bool stubborn = false;    // ignores terminate, its children are started
  long long startNs = 0;    // CLOCK_MONOTONIC of each event
  long long readyNs = 0;
  long long closedNs = 0;
  long long endNs = 0;

  // The keys joined: compares with the script that was typed.
  std::string KeyText() const;
};

// Runs in the order they started; an absent journal gives none.
std::vector<StandinRun> ReadStandinJournal(const std::string& path);
std::vector<StandinRun> RunsOf(const std::vector<StandinRun>& runs,
                               const std::string& tool);

// A condition on the journal's runs.
using JournalCondition = std::function<bool(const std::vector<StandinRun>&)>;
// The count-th run of the tool has its window shown and focused.
JournalCondition ToolReady(const std::string& tool, std::size_t count = 1);
// The tool has run and its last run has ended.
JournalCondition ToolEnded(const std::string& tool);

// The directory holding the stand-in tools of this build.
std::string StandinBinDir();

class StandinEnvironment {
public:
  // Puts the stand-ins first on PATH and a fresh journal in the directory;
  // clears every other KELT_STANDIN_ setting.
  explicit StandinEnvironment(const std::string& journalDirectory);
  // Kills stand-ins of the journal still running; when fail is set (the
  // default) a leftover one fails the test.
  ~StandinEnvironment();
  StandinEnvironment(const StandinEnvironment&) = delete;
  StandinEnvironment& operator=(const StandinEnvironment&) = delete;

  const std::string& JournalPath() const { return m_journal; }
  std::vector<StandinRun> Runs() const { return ReadStandinJournal(m_journal); }
  // Waits (tests/support/Wait.h) until the condition holds for this
  // environment's journal; whether it held within the timeout.
  [[nodiscard]] bool
  WaitFor(const JournalCondition& condition,
          std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // Sets KELT_STANDIN_<TOOL>_<SETTING> (tool empty: for all tools).
  void Set(const std::string& tool, const std::string& setting,
           const std::string& value);
  // Takes the tool off PATH: the stand-ins stay first on it, but from a
  // directory (beside the journal) that holds every stand-in but this one.
  void Hide(const std::string& tool);
  // Ends every stand-in of the journal that still runs (the test is done
  // with them); returns how many there were.
  int KillRunning();

private:
  std::string m_journal;
  std::map<std::string, std::string> m_saved; // variable -> old value
  std::vector<std::string> m_unset;           // variables that were unset
};

// The whole text of a file already open, or nothing when a read fails. A
// /proc file of a process that has just ended fails so ("No such process"):
// that is an answer here, never an exception.
std::optional<std::string> ReadOpenFile(int fd);

// True while the process exists and is not a zombie.
bool ProcessRuns(std::int64_t pid);

} // namespace kelt::test
