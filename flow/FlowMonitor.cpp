// The flow monitor: runs into the record, files and runs into step states.
#include "FlowMonitor.h"

#include "ContentJudge.h"
#include "KeptChoices.h"
#include "StepChain.h"
#include "StepEnd.h"
#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/FlowHooks.h"
#include "core/UserPort.h"
#include "project/ProjectIni.h"
#include "project/ProjectLock.h"
#include "project/ProjectStatus.h"
#include "record/StepRules.h"
#include "record/TimeText.h"

#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <memory>
#include <tuple>
#include <utility>

namespace kelt::flow {
namespace {

FlowMonitor* g_monitor = nullptr;
std::unique_ptr<FlowMonitor> g_owned;

std::size_t Index(ChartStep step) {
  return static_cast<std::size_t>(step);
}

// Change events of one save arrive within a few milliseconds.
constexpr int kSettleMs = 150;

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

// Reads the log a run wrote and counts its problems.
void JudgeLog(RunRow& row) {
  const std::string path = RunLogPath(row.command, row.directory, row.design);
  if (path.empty())
    return;
  const std::string onDisk = ResolvePath(path);
  const QFileInfo info(QString::fromStdString(onDisk));
  if (!info.isFile())
    return;
  // Only a log written by this run counts.
  if (info.lastModified().toMSecsSinceEpoch() + 1000 <
      std::chrono::duration_cast<std::chrono::milliseconds>(
          row.started.time_since_epoch())
          .count())
    return;
  const auto counted = CountLogFileProblems(onDisk);
  if (!counted)
    return;
  row.log = onDisk;
  std::tie(row.errors, row.warnings) = *counted;
}

// The file name of what the step made in this session: its product, newest
// candidate first, written since the session began.
std::string MadeProduct(ChartStep step, const DesignFiles& design,
                        RunClock::time_point since) {
  for (const StepRule& rule : StepRules()) {
    if (rule.step != step)
      continue;
    std::optional<RunClock::time_point> newest;
    std::string name;
    for (const std::string& path : CandidatePaths(rule.product, design)) {
      const std::string onDisk = ResolvePath(path);
      const auto stamp = FileStamp(onDisk);
      // File stamps may be a second coarser than the clock.
      if (stamp && *stamp + std::chrono::seconds(1) >= since &&
          (!newest || *stamp > *newest)) {
        newest = stamp;
        name =
            QFileInfo(QString::fromStdString(onDisk)).fileName().toStdString();
      }
    }
    return name;
  }
  return {};
}

} // namespace

FlowMonitor::FlowMonitor(QObject* parent)
    : QObject(parent), m_time(&LocalTimeText) {
  m_settle.setSingleShot(true);
  m_settle.setInterval(kSettleMs);
  connect(&m_settle, &QTimer::timeout, this, &FlowMonitor::Refresh);
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this,
          &FlowMonitor::RefreshSoon);
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
          &FlowMonitor::RefreshSoon);
  m_tick.setInterval(1000);
  connect(&m_tick, &QTimer::timeout, this, &FlowMonitor::Refresh);
}

FlowMonitor::~FlowMonitor() = default;

DesignFiles CurrentDesignFiles() {
  DesignFiles design;
  design.projectDirectory = Trimmed(ProjectStatus(STATUS_PROJECT));
  design.designName = Trimmed(ProjectStatus(STATUS_DESIGN_NAME));
  design.designType = Trimmed(ProjectStatus(STATUS_DESIGN_TYPE));
  design.family = Trimmed(ProjectStatus(STATUS_FAMILY));
  return design;
}

std::string FuncsimMark() {
  if (Trimmed(ProjectStatus(STATUS_PROJECT)).empty())
    return {};
  const std::string ini = ProjectIniPath();
  const bool there = Exist(ini);
  ClearDosError();
  return there ? Trimmed(ReadIni(kSettingsSection, "FUNCSIM", "", 100, ini))
               : std::string();
}

DesignFiles FlowMonitor::CurrentDesign() const {
  return CurrentDesignFiles();
}

void FlowMonitor::Report(const std::string& problem) {
  // One line per new problem, not one per refresh.
  if (problem.empty() || problem == m_lastProblem)
    return;
  m_lastProblem = problem;
  ShowMessage(problem);
}

void FlowMonitor::OpenRecordFor(const std::string& projectDirectory) {
  // Only a project (a directory with its SKETCHER.INI) gets a record: any
  // other directory is left as it was, and is looked at again next time,
  // since verification may make it a project meanwhile.
  const bool isProject = !projectDirectory.empty() &&
                         IsDirectory(projectDirectory) &&
                         Exist(JoinPath(projectDirectory, "sketcher.ini"));
  const std::string directory = isProject ? projectDirectory : std::string();
  if (directory == m_recordDirectory)
    return;
  m_recordDirectory = directory;
  m_record.Close();
  if (directory.empty())
    return;
  m_record.Open(JoinPath(ResolvePath(directory), kRunRecordFileName));
  Report(m_record.Error());
}

void FlowMonitor::UpdateWatches(const DesignFiles& design,
                                NameResolver& names) {
  QStringList wanted;
  if (!design.projectDirectory.empty()) {
    const std::string project = ResolvePath(design.projectDirectory);
    wanted << QString::fromStdString(project);
    const std::string sch = ResolvePath(JoinPath(project, "SCH"));
    if (IsDirectory(sch))
      wanted << QString::fromStdString(sch);
    if (!design.designName.empty())
      for (const std::string& path : WatchedPaths(design, &names))
        if (QFileInfo::exists(QString::fromStdString(path)))
          wanted << QString::fromStdString(path);
  }
  QStringList watched = m_watcher.files() + m_watcher.directories();
  QStringList gone;
  for (const QString& path : watched)
    if (!wanted.contains(path))
      gone << path;
  if (!gone.isEmpty())
    m_watcher.removePaths(gone);
  QStringList added;
  for (const QString& path : wanted)
    if (!watched.contains(path))
      added << path;
  if (!added.isEmpty())
    m_watcher.addPaths(added);
}

QStringList FlowMonitor::WatchedFiles() const {
  return m_watcher.files() + m_watcher.directories();
}

void FlowMonitor::Refresh() {
  const DesignFiles design = CurrentDesign();
  OpenRecordFor(design.projectDirectory);
  NameResolver names;
  // An update without a window ends before any change could be watched.
  if (!m_updateRunning)
    UpdateWatches(design, names);

  StepInputs inputs = GatherInputs(design, m_record);
  inputs.funcsim = FuncsimMark();
  for (int i = 0; i < kChartStepCount; ++i) {
    StepRuns& runs = inputs.runs[static_cast<std::size_t>(i)];
    runs.runningSince = m_since[static_cast<std::size_t>(i)];
    runs.expected = m_expected[static_cast<std::size_t>(i)];
    m_stopped[static_cast<std::size_t>(i)] =
        std::any_of(runs.lastSession.begin(), runs.lastSession.end(),
                    [](const RunRow& run) { return run.stopped; });
  }
  if (design.designName.empty()) {
    m_status.fill({StepState::NotRun, "not run: no design selected"});
    for (int i = 0; i < kChartStepCount; ++i)
      if (m_since[static_cast<std::size_t>(i)])
        m_status[static_cast<std::size_t>(i)] =
            DeriveStepStatus(static_cast<ChartStep>(i), inputs, m_time);
  } else {
    m_status = DeriveAllSteps(inputs, m_time, &names);
    // Where the record keeps a step's files, their content decides; not
    // while a step runs, when its files are being written.
    if (m_active.empty() && !m_updateRunning) {
      UpdateJudge judge({design, &m_record, false}, m_time, &m_hashes);
      for (int i = 0; i < kChartStepCount; ++i) {
        StepStatus& status = m_status[static_cast<std::size_t>(i)];
        if (status.state != StepState::Done &&
            status.state != StepState::OutOfDate)
          continue;
        if (const std::optional<StepStatus> byContent =
                ContentStatus(static_cast<ChartStep>(i), judge))
          status = *byContent;
      }
    }
    FollowTheChain(m_status, m_stopped, design);
  }
  emit StatesChanged();
}

void FlowMonitor::RefreshSoon() {
  m_settle.start();
}

const StepStatus& FlowMonitor::Status(ChartStep step) const {
  return m_status.at(Index(step));
}

bool FlowMonitor::Stopped(ChartStep step) const {
  return m_stopped.at(Index(step));
}

std::optional<std::chrono::seconds> FlowMonitor::Elapsed(ChartStep step) const {
  const auto since = m_since.at(Index(step));
  if (!since)
    return std::nullopt;
  return std::max(std::chrono::seconds{0},
                  std::chrono::duration_cast<std::chrono::seconds>(
                      RunClock::now() - *since));
}

std::optional<std::chrono::seconds>
FlowMonitor::Expected(ChartStep step) const {
  return m_expected.at(Index(step));
}

std::string FlowMonitor::BadgeText(ChartStep step) const {
  const StepStatus& status = Status(step);
  switch (status.state) {
  case StepState::NotRun:
    return "-";
  case StepState::Done:
    return "ok";
  case StepState::Failed:
    // A stopped step made nothing either: the same mark, in the colour of
    // a stop rather than of a failure (the badge's).
    return "X";
  case StepState::OutOfDate:
    return "!";
  case StepState::NotApplicable:
    return "";
  case StepState::Running:
    break;
  }
  const auto since = m_since[Index(step)];
  const auto elapsed = since ? std::chrono::duration_cast<std::chrono::seconds>(
                                   RunClock::now() - *since)
                             : std::chrono::seconds{0};
  std::string text = DurationText(std::max(elapsed, std::chrono::seconds{0}));
  if (const auto expected = m_expected[Index(step)])
    text += "\n~" + DurationText(*expected);
  return text;
}

RunRow FlowMonitor::RowFor(const RunReport& run) const {
  RunRow row = RowOf(run.result);
  row.session = run.session;
  row.step = run.step;
  row.design = Trimmed(ProjectStatus(STATUS_DESIGN_NAME));
  row.directory = run.directory;
  return row;
}

void FlowMonitor::RunStarted(const RunReport& run) {
  // The row goes in now: should KELT be killed before the run ends, the
  // record shows the run as interrupted.
  OpenRecordFor(Trimmed(ProjectStatus(STATUS_PROJECT)));
  const std::int64_t id = m_record.Begin(RowFor(run));
  m_stored[run.id] = {m_record.Path(), id, {}};
  if (id == 0)
    Report(m_record.Error());
  if (run.step == ChartStep::None || !run.result.Ran())
    return;
  if (!m_updateRunning) {
    const DesignFiles design = CurrentDesign();
    OpenRecordFor(design.projectDirectory);
    auto pending = m_pending.find(run.session);
    if (pending == m_pending.end() && !design.designName.empty() &&
        m_record.KeepsFacts()) {
      std::vector<PendingFacts> facts;
      for (const UpdateNode& node : UpdateGraph())
        if (node.chartStep == run.step && NodeApplies(node, design))
          facts.push_back({&node, {}, false});
      pending = m_pending.emplace(run.session, std::move(facts)).first;
    }
    if (pending != m_pending.end()) {
      // A step's inputs as they are before its own first program reads
      // them: the implementation reads what the synthesis of the same
      // session has just made, as the update's run of it would.
      const std::string program = ProgramName(run.result.command);
      std::optional<UpdateJudge> judge;
      for (PendingFacts& p : pending->second)
        for (const char* name : p.node->programs)
          if (!p.ran && program == name) {
            if (!judge)
              judge.emplace(UpdateScope{design, &m_record, false}, m_time,
                            &m_hashes);
            p.facts = judge->BeforeRun(*p.node);
            p.ran = true;
          }
    }
  }
  m_active[run.id] = {run.step, run.result.started};
  m_session[Index(run.step)] = run.session;
  // The next run clears the line the last step ended with.
  if (!m_endMessage.empty() && User().MessageLine() == m_endMessage)
    User().SetMessageLine(std::string());
  m_endMessage.clear();
  auto& since = m_since[Index(run.step)];
  if (!since) {
    since = run.result.started;
    const std::string design = Trimmed(ProjectStatus(STATUS_DESIGN_NAME));
    m_expected[Index(run.step)] = m_record.ExpectedDuration(design, run.step);
  }
  if (!m_tick.isActive())
    m_tick.start();
  Refresh();
}

void FlowMonitor::RunEnded(const RunReport& run) {
  const auto stored = m_stored.find(run.id);
  RunRow row;
  if (stored != m_stored.end() && stored->second.leftRunning) {
    // A program left running has ended since (the designer closed it):
    // its row says when, and how. A row the record did not take at the
    // start is not written twice.
    if (stored->second.id == 0) {
      m_stored.erase(stored);
      return;
    }
    const RunRow ended = RowOf(run.result);
    row = *stored->second.leftRunning;
    row.ended = ended.ended;
    row.waited = true;
    row.exited = ended.exited;
    row.exitCode = ended.exitCode;
    row.crashed = ended.crashed;
  } else {
    row = RowFor(run);
    if (row.waited)
      JudgeLog(row);
  }
  // The project may have been chosen since the record was last looked at.
  OpenRecordFor(Trimmed(ProjectStatus(STATUS_PROJECT)));
  // The row of its start, when it went into this very record.
  const std::int64_t id = stored != m_stored.end() &&
                                  stored->second.path == m_record.Path() &&
                                  m_record.IsOpen()
                              ? stored->second.id
                              : 0;
  if (!m_record.Finish(id, row))
    Report(m_record.Error());
  if (stored != m_stored.end()) {
    if (run.result.ending == ToolResult::Ending::LeftRunning &&
        !stored->second.leftRunning)
      stored->second.leftRunning = row;
    else
      m_stored.erase(stored);
  }

  m_active.erase(run.id);
  for (int i = 0; i < kChartStepCount; ++i) {
    const auto step = static_cast<ChartStep>(i);
    const bool stillRunning =
        std::any_of(m_active.begin(), m_active.end(),
                    [step](const auto& a) { return a.second.step == step; });
    if (!stillRunning)
      m_since[Index(step)].reset();
  }
  if (m_active.empty())
    m_tick.stop();
  Refresh();
}

void FlowMonitor::StepFinished(ChartStep step, const std::string& failure) {
  // The options the step was run or set up with last beyond this session.
  KeepChoices();
  if (!failure.empty())
    KeepStepFailure(step, failure);
  // The session's good runs leave their files' facts for the content rule;
  // a failed one leaves its steps without a good run.
  if (!m_pending.empty()) {
    const DesignFiles design = CurrentDesign();
    const std::optional<SessionOutcome> outcome =
        JudgeSession(m_record.LastSession(design.designName, step), m_time);
    UpdateJudge judge({design, &m_record, false}, m_time, &m_hashes);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
      bool ofStep = false;
      for (PendingFacts& p : it->second) {
        if (p.node->chartStep != step)
          continue;
        ofStep = true;
        if (!p.ran || !outcome)
          continue;
        if (outcome->failed)
          judge.AfterFailedRun(*p.node);
        else
          judge.AfterGoodRun(*p.node, std::move(p.facts));
      }
      it = ofStep ? m_pending.erase(it) : std::next(it);
    }
  }
  if (step != ChartStep::None && m_session[Index(step)] != 0) {
    const DesignFiles design = CurrentDesign();
    std::vector<RunRow> runs = m_record.LastSession(design.designName, step);
    const std::int64_t session = std::exchange(m_session[Index(step)], 0);
    std::erase_if(
        runs, [session](const RunRow& run) { return run.session != session; });
    // After a Stop the line says so already, in the words of the Stop.
    const bool stopped =
        std::any_of(runs.begin(), runs.end(),
                    [](const RunRow& run) { return run.stopped; });
    if (!runs.empty() && !stopped) {
      const std::string message = StepEndMessage(
          step, runs, MadeProduct(step, design, runs.front().started));
      if (!message.empty()) {
        // Set, not shown with events let through: the step is still
        // unwinding (its project lock held), and a click let through now
        // would start the next step under it.
        User().SetMessageLine(message);
        m_endMessage = message;
      }
    }
  }
  Refresh();
}

void FlowMonitor::KeepStepFailure(ChartStep step, const std::string& failure) {
  if (step == ChartStep::None || m_session[Index(step)] == 0)
    return;
  const std::int64_t session = m_session[Index(step)];
  std::vector<RunRow> runs =
      m_record.LastSession(CurrentDesign().designName, step);
  std::erase_if(runs, [session](const RunRow& run) {
    return run.session != session || IsViewerProgram(run.command);
  });
  // Programs that failed say so already, and first; the step's own reason
  // goes on the last of them, which ended after everything it judged.
  if (runs.empty() || std::any_of(runs.begin(), runs.end(), RunFailed))
    return;
  const auto last = std::max_element(
      runs.begin(), runs.end(), [](const RunRow& a, const RunRow& b) {
        return std::tie(a.ended, a.id) < std::tie(b.ended, b.id);
      });
  last->stepFailure = failure;
  if (!m_record.Finish(last->id, *last))
    Report(m_record.Error());
}

StepInputs GatherInputs(const DesignFiles& design, RunRecord& record) {
  StepInputs inputs;
  inputs.design = design;
  inputs.now = RunClock::now();
  if (design.designName.empty())
    return inputs;
  for (int i = 0; i < kChartStepCount; ++i) {
    const auto step = static_cast<ChartStep>(i);
    StepRuns& runs = inputs.runs[Index(step)];
    runs.lastSession = record.LastSession(design.designName, step);
    runs.lastGoodEnd = record.LastGoodEnd(design.designName, step);
  }
  return inputs;
}

FlowMonitor* Monitor() {
  return g_monitor;
}

std::shared_ptr<void> AdmitStep(FlowAction step) {
  // The steps whose tools write files of fixed names into the project.
  if (step != FlowAction::FunctionalSimulation &&
      step != FlowAction::TimingSimulation &&
      step != FlowAction::ImplementationDialog)
    return std::make_shared<bool>(true);
  const std::string project = Trimmed(ProjectStatus(STATUS_PROJECT));
  if (project.empty() || !IsDirectory(project))
    return std::make_shared<bool>(true);
  auto lock = std::make_shared<ProjectLock>(ResolvePath(project));
  // A project where no lock can be made (read-only) is no one's to spoil:
  // the step runs and meets the project's own problem.
  if (lock->Held() || !lock->Problem().empty())
    return lock;
  ShowBox(ProjectBusyText(*lock), Icon::Exclamation, Buttons::Ok,
          FlowActionFeatureName(step));
  return nullptr;
}

void InstallFlow() {
  g_owned = std::make_unique<FlowMonitor>();
  g_monitor = g_owned.get();
  SetRunObserver(g_monitor);
  SetStepGate(&AdmitStep);
}

void RemoveFlow() {
  SetStepGate(nullptr);
  SetRunObserver(nullptr);
  g_monitor = nullptr;
  g_owned.reset();
}

} // namespace kelt::flow
