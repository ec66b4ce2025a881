// The project's run record: every run of a program KELT started, kept in an
// SQLite database in the project directory. Opened once; each run is
// written in a transaction of its own, so a crash or power loss leaves the
// record without that run, never with half of it, and two KELT processes on
// one project take turns (SQLite's locking, with a short busy wait).
//
// A database that cannot be used (missing directory, locked, read-only,
// corrupt) is reported once through Error(); the record then keeps this
// session's runs in memory and never stands in the way of a run.
#pragma once

#include "RecordCheck.h"
#include "Reproducibility.h"
#include "RunRow.h"
#include "StepFacts.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelt::flow {

inline constexpr const char* kRunRecordFileName = "kelthist.db";

class RunRecord {
public:
  RunRecord();
  ~RunRecord();
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;

  // Opens (creating when missing) the database file and checks it: a file
  // that is no database, is damaged, or holds tables of another program is
  // set aside, renamed, and a new one started, Error() saying so. Every
  // page is read only when the file changed since KELT last found it sound
  // (RecordCheck.h); damage met by a statement later sets it aside then.
  // False, with Error() set and the file named, when it cannot be used (a
  // directory, unreadable, locked); the record then works in memory.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return !m_connection.empty(); }
  const std::string& Path() const { return m_path; }
  // The last problem, in one line for the message line; empty when none.
  const std::string& Error() const { return m_error; }
  // The Qt SQL connection name while open (the history window reads it).
  const std::string& ConnectionName() const { return m_connection; }

  // Stores a finished run in one transaction. False, with Error() set,
  // when the database refused it; the run is then kept in memory.
  bool Add(const RunRow& run);
  // Stores a run as it starts, marked as not ended, so that a run whose
  // KELT is killed outright reads as interrupted later. Its id for Finish;
  // 0 when the database did not take it.
  std::int64_t Begin(const RunRow& run);
  // The run's end: replaces the row Begin stored (id 0: stores it anew).
  // False, with Error() set, when the database refused it; the run is then
  // kept in memory.
  bool Finish(std::int64_t id, const RunRow& run);

  // The warning lines of the last good run of the tool that writes the log
  // (its path on disk), in their order; std::nullopt when the record is not
  // open or cannot be read (the caller keeps them elsewhere then).
  std::optional<std::vector<std::string>> GoodWarnings(const std::string& log);
  // Replaces them with those of a new good run, in one transaction. False
  // when the record is not open or refused them.
  bool KeepGoodWarnings(const std::string& log,
                        const std::vector<std::string>& warnings);

  // The newest session's runs of a step for a design, oldest first.
  std::vector<RunRow> LastSession(const std::string& design, ChartStep step);
  // The end of the newest session of the step whose runs all went well.
  std::optional<RunClock::time_point> LastGoodEnd(const std::string& design,
                                                  ChartStep step);
  // The median duration of the step's last good sessions (up to `count`).
  std::optional<std::chrono::seconds>
  ExpectedDuration(const std::string& design, ChartStep step, int count = 5);
  // Whether the record can keep step facts: open and writable. A record
  // that cannot would hold on to old facts, so the steps are judged by
  // time stamps instead.
  bool KeepsFacts() const { return !m_connection.empty() && !m_readOnly; }
  // The facts of the step's last good run for the design (the step named as
  // in the update graph); std::nullopt when none are recorded, or when they
  // cannot be read (Error() then says why).
  std::optional<StepFacts> GoodFacts(const std::string& design,
                                     const std::string& step);
  // Replaces them, in one transaction. False, with Error() set, when the
  // record refused them.
  bool KeepGoodFacts(const std::string& design, const std::string& step,
                     const StepFacts& facts);
  // A step that failed or was stopped has no good run to compare with.
  bool ForgetGoodFacts(const std::string& design, const std::string& step);
  // The answer of the step's last rebuild for the design (the step named as
  // in the update graph); std::nullopt when there was none, the record is
  // not open or (an older, read-only record) has no place for them.
  std::optional<Reproducibility> LastRebuild(const std::string& design,
                                             const std::string& step);
  // Replaces it. False, with Error() set, when the record refused it.
  bool KeepRebuild(const std::string& design, const std::string& step,
                   const Reproducibility& result);
  // False once reading the facts failed in this session.
  bool FactsReadable() const { return m_factsReadable; }

  // Runs newest first, optionally of one step and one result ("ok",
  // "failed", "left running"); at most `limit`.
  std::vector<RunRow> Runs(std::optional<ChartStep> step,
                           const std::string& result, int limit);
  // One page of them: `limit` runs after the first `offset`, their command,
  // directory and log texts cut to `maxText` characters when it is not 0
  // (a list shows that much; a run of 100 kB command lines must not cost
  // 100 kB a row).
  std::vector<RunRow> RunsPage(std::optional<ChartStep> step,
                               const std::string& result, int limit, int offset,
                               int maxText);
  // How many runs there are of the step and result.
  std::int64_t CountRuns(std::optional<ChartStep> step,
                         const std::string& result);

private:
  bool Fail(const std::string& what, const std::string& detail);
  // Opens the connection; false with the problem, or with the damage found
  // when the file is no sound run record (every page read when `check`).
  bool Connect(bool readOnly, bool check, std::string& problem,
               std::string& damage);
  // Keeps the damaged file under another name and starts a new record.
  bool SetAside(const std::string& damage);
  // SetAside when a statement met damage (non-empty); true when a new
  // record replaced the damaged one.
  bool Damaged(const std::string& damage);
  // Whether the file is still as this session last knew it sound, and
  // what a write of ours leaves it as.
  bool Ours() const;
  void Wrote(bool ours);
  bool Store(const RunRow& run, std::int64_t id, bool open);
  bool StoreOnce(const RunRow& run, std::int64_t id, bool open,
                 std::string& damage);
  std::vector<RunRow> Sessions(const std::string& design, ChartStep step,
                               int sessions);

  std::string m_path;
  std::string m_connection;
  std::string m_error;
  std::vector<RunRow> m_memory; // runs the database did not take
  bool m_readOnly = false;
  bool m_factsReadable = true;
  std::int64_t m_lastId = 0;
  std::int64_t m_lastIdGiven = 0;
  // Every id up to this one was a row of a record set aside.
  std::int64_t m_idsSetAside = 0;
  // The file as this session last knew it sound, none when another
  // process wrote to it since (or it was never checked).
  std::optional<RecordStamp> m_trusted;
};

} // namespace kelt::flow
