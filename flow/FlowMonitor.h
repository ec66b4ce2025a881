// The flow module's watch over the project: it observes every run the
// launcher reports, writes it into the run record, and keeps the derived
// state of each chart step up to date. Files are watched through the file
// system's change notification, not a timer: nothing is computed while the
// project is idle. A one-second tick runs only while a step is running, for
// its elapsed time.
#pragma once

#include "StepState.h"
#include "UpdateGraph.h"
#include "record/ContentFacts.h"
#include "record/RunRecord.h"

#include "core/LogProblems.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <array>
#include <map>
#include <optional>
#include <string>

namespace kelt::flow {

class FlowMonitor final : public QObject, public RunObserver {
  Q_OBJECT
public:
  explicit FlowMonitor(QObject* parent = nullptr);
  ~FlowMonitor() override;

  // Takes the project and design from the status table, opens the
  // project's run record when the project changed, and derives the states.
  void Refresh();
  // Derives again after this long without further change (events of one
  // save come in bursts).
  void RefreshSoon();

  const StepStatus& Status(ChartStep step) const;
  // The step's newest session was ended by the user's Stop (its state is
  // failed all the same: what it was to make is not made).
  bool Stopped(ChartStep step) const;
  // What the badge on the step's button says: a mark, or while running the
  // elapsed time and, once known, the expected one.
  std::string BadgeText(ChartStep step) const;
  RunRecord& Record() { return m_record; }
  // While the step runs: for how long, and how long it usually takes.
  std::optional<std::chrono::seconds> Elapsed(ChartStep step) const;
  std::optional<std::chrono::seconds> Expected(ChartStep step) const;
  // The design the states are of, as the status table names it.
  DesignFiles Design() const { return CurrentDesign(); }
  // The paths the watcher follows (for tests).
  QStringList WatchedFiles() const;

  // While an update runs it judges and keeps the steps' facts itself: the
  // monitor then neither keeps the facts of runs nor judges by content.
  void SetUpdateRunning(bool running) { m_updateRunning = running; }

  // Used when the time should come from elsewhere (tests).
  void SetTimeText(TimeText time) { m_time = std::move(time); }

  void RunStarted(const RunReport& run) override;
  void RunEnded(const RunReport& run) override;
  void StepFinished(ChartStep step, const std::string& failure) override;

  // The line the last step ended with, empty once the next one started.
  const std::string& EndMessage() const { return m_endMessage; }

signals:
  void StatesChanged();

private:
  DesignFiles CurrentDesign() const;
  // The step's own reason for failing, kept on its session's last run.
  void KeepStepFailure(ChartStep step, const std::string& failure);
  void OpenRecordFor(const std::string& projectDirectory);
  void UpdateWatches(const DesignFiles& design, NameResolver& names);
  void Report(const std::string& problem);
  RunRow RowFor(const RunReport& run) const;

  struct Active {
    ChartStep step = ChartStep::None;
    RunClock::time_point started{};
  };

  RunRecord m_record;
  std::string m_recordDirectory;
  std::string m_lastProblem;
  QFileSystemWatcher m_watcher;
  QTimer m_settle; // single shot: coalesces a burst of change events
  QTimer m_tick;   // only while a step runs
  std::map<std::int64_t, Active> m_active; // by run id
  // Where each run's row went when it started, by run id; a program left
  // running keeps its row here until it ends.
  struct Stored {
    std::string path; // the record's file
    std::int64_t id = 0;
    std::optional<RunRow> leftRunning;
  };
  std::map<std::int64_t, Stored> m_stored;
  std::array<StepStatus, kChartStepCount> m_status;
  std::array<std::optional<std::chrono::seconds>, kChartStepCount> m_expected;
  std::array<std::optional<RunClock::time_point>, kChartStepCount> m_since;
  // The session the step's last runs belonged to.
  std::array<std::int64_t, kChartStepCount> m_session{};
  std::array<bool, kChartStepCount> m_stopped{};
  std::string m_endMessage;
  TimeText m_time;
  HashMemo m_hashes; // files read by the content rule, kept between refreshes
  // The facts taken when a session's first program started, per update
  // step of its chart step, kept when the session ends well.
  struct PendingFacts {
    const UpdateNode* node = nullptr;
    StepFacts facts;
    bool ran = false; // one of the step's programs ran in the session
  };
  std::map<std::int64_t, std::vector<PendingFacts>> m_pending; // by session
  bool m_updateRunning = false;
};

// The design of the status table.
DesignFiles CurrentDesignFiles();
// FUNCSIM of the project's KELT.INI: whose functional netlist it holds.
std::string FuncsimMark();

// What the derivation needs for the design: its files and, from the
// record, each step's newest session and last good end.
StepInputs GatherInputs(const DesignFiles& design, RunRecord& record);

// The program's monitor while one is installed, else nullptr.
FlowMonitor* Monitor();
// Creates the monitor and installs it as the run observer; RemoveFlow
// takes it away again.
void InstallFlow();
void RemoveFlow();

} // namespace kelt::flow
