// One recorded run of a program, as the run record keeps it, and how a
// run and a session (the runs of one button press) are judged.
#pragma once

#include "core/RunObserver.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelt::flow {

// Where a step's products came from when a result cache restored them
// instead of its tools making them.
struct RestoredFrom {
  std::string store;  // "local", "shared" or "team"
  std::string madeAt; // when the cached run was kept, "2027-01-03T18:02:00Z"
  std::string madeBy; // the KELT version that kept it
  std::string key;    // the cache record's key (SHA-256, hex)
  std::int64_t savedMs = 0; // how long the cached run took

  bool operator==(const RestoredFrom&) const = default;
};

struct RunRow {
  std::int64_t id = 0; // the record's own number; 0 before it is stored
  std::int64_t session = 0;
  ChartStep step = ChartStep::None;
  std::string design;
  std::string command;
  std::string directory;
  RunClock::time_point started{};
  RunClock::time_point ended{};
  bool startedOk = true;
  std::string startError;
  bool waited = false;
  bool exited = false; // the exit status below is known
  int exitCode = 0;    // exit status, or the signal when crashed
  bool crashed = false;
  std::string log; // the log judged, empty when the program has none
  int errors = -1; // counted in the log; -1 when not counted
  int warnings = -1;
  bool stopped = false; // the user's Stop ended it
  // The KELT that ran it ended before the run did (killed outright, the
  // machine went down): its end was never recorded.
  bool interrupted = false;
  // The KELT that runs it is still running it: the row is not final.
  bool inProgress = false;
  // Set on a session's last run when the step failed for a reason of its
  // own after its programs ended well ("DECODER.gnl was not found (...)").
  std::string stepFailure;
  // Set on the one row of a step restored from a result cache: no program
  // ran, the command is empty and the log is the restored one.
  std::optional<RestoredFrom> restored;
};

// "restored from the team cache (made 2027-01-03 18:02, 41:12 saved)", the
// time of making in this computer's zone.
std::string RestoredWords(const RestoredFrom& from);
// What the run ran, as a list shows it: its command, or for a restored run
// where its products came from.
std::string RunCommandText(const RunRow& run);

// The row of a run's result (session, step, design and directory are the
// caller's), and the result a row records.
RunRow RowOf(const ToolResult& result);
ToolResult ResultOf(const RunRow& row);

// Times as the user reads them.
using TimeText = std::function<std::string(RunClock::time_point)>;

// True when the run went wrong: not started, stopped, interrupted, a known
// non-zero exit or a signal, errors in its log, or its step failed for a
// reason of its own.
bool RunFailed(const RunRow& run);
// "qbuild ended with exit status 2 at 14:10:05" and the like.
std::string RunFailureText(const RunRow& run, const TimeText& time);

// The outcome of a session's runs; viewer runs are left out.
struct SessionOutcome {
  bool failed = false;
  std::string failure;            // RunFailureText of the first failed run
  bool stopped = false;           // that run was ended by the user's Stop
  RunClock::time_point started{}; // the first of its own tools (no viewer)
  RunClock::time_point ended{};
};
std::optional<SessionOutcome> JudgeSession(const std::vector<RunRow>& runs,
                                           const TimeText& time);

// "ok", "failed", "stopped", "interrupted", "left running" or, while its
// KELT still runs it, "running": the result column of the history.
std::string RunResultText(const RunRow& run);

} // namespace kelt::flow
