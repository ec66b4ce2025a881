// The local engine: the launcher starts the scripts and tells of their ends
// from the event loop; the engine only keeps count.
#include "LocalEngine.h"

#include "core/LauncherPort.h"
#include "core/WaitState.h"

#include <QEventLoop>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <utility>

namespace kelt::flow {
namespace {

using namespace std::chrono_literals;

// A stopped variant gets this long to end after the terminate signal
// before it is killed, as a stopped tool does.
constexpr auto kStopGrace = 3s;
// What a variant left running when it ended gets this long.
constexpr auto kLeftoverGrace = 500ms;

// The ends the launcher told of and not yet taken, shared with its
// callbacks: a callback may come after the engine has gone.
struct Ends {
  std::vector<std::pair<std::int64_t, ToolResult>> told;
  QPointer<QEventLoop> loop;
};

class LocalEngine final : public ExploreEngine {
public:
  explicit LocalEngine(int parallel)
      : m_parallel(std::max(1, parallel)), m_ends(std::make_shared<Ends>()) {}
  ~LocalEngine() override { m_ends->loop = nullptr; }
  LocalEngine(const LocalEngine&) = delete;
  LocalEngine& operator=(const LocalEngine&) = delete;

  std::string Run(const std::vector<VariantJob>& jobs,
                  std::vector<VariantProgress>& progress,
                  const std::function<void()>& changed) override {
    progress.assign(jobs.size(), {});
    std::size_t next = 0;
    std::string problem;
    QEventLoop loop;
    m_ends->loop = &loop;
    while (true) {
      if (ProgramEnding() && !m_stopping)
        Stop(); // no variant outlives KELT
      TakeEnds(jobs, progress, changed);
      while (!m_stopping && problem.empty() &&
             static_cast<int>(m_running.size()) < m_parallel &&
             next < jobs.size()) {
        const std::size_t index = next++;
        if (!StartOne(jobs[index], progress[index], index))
          problem = progress[index].note;
        changed();
      }
      if (m_stopping)
        break;
      if (m_running.empty() && (next >= jobs.size() || !problem.empty()))
        break;
      // Sleeps until the launcher tells of an end or Stop is chosen.
      if (m_ends->told.empty() && !m_stopping && !ProgramEnding())
        loop.exec();
    }
    if (m_stopping) {
      EndSessions(kStopGrace);
      TakeEnds(jobs, progress, changed);
      // One whose end was not told (KELT is leaving) was stopped too.
      for (const auto& [pid, index] : m_running) {
        progress[index].state = VariantState::Stopped;
        progress[index].ended = RunClock::now();
      }
      m_running.clear();
      changed();
    } else {
      // Whatever a variant left running when it ended goes with it.
      EndSessions(kLeftoverGrace);
    }
    m_ends->loop = nullptr;
    for (std::size_t i = next; i < jobs.size(); ++i)
      if (m_stopping || !problem.empty())
        progress[i].state = VariantState::Stopped;
    changed();
    return problem;
  }

  void Stop() override {
    m_stopping = true;
    for (const auto& [pid, index] : m_running)
      Launcher().SignalSession(pid, false);
    if (m_ends->loop)
      m_ends->loop->quit();
  }

private:
  bool StartOne(const VariantJob& job, VariantProgress& p, std::size_t index) {
    const StartResult started =
        Launcher().Start(Command().Arg(job.script), WindowStyle::Minimized);
    p.started = RunClock::now();
    if (!started.started) {
      p.state = VariantState::Failed;
      p.ended = p.started;
      p.note = "could not start " + job.script + ": " + started.error;
      return false;
    }
    p.state = VariantState::Running;
    m_running[started.pid] = index;
    m_started.push_back(started.pid);
    Launcher().NotifyExit(
        started.pid, [ends = m_ends, pid = started.pid](const ToolResult& e) {
          ends->told.emplace_back(pid, e);
          if (ends->loop)
            ends->loop->quit();
        });
    return true;
  }

  // The variants whose end the launcher told of: their state from what
  // they left in their copies. What an ended variant left running is sent
  // the terminate signal at once; EndSessions waits for it.
  void TakeEnds(const std::vector<VariantJob>& jobs,
                std::vector<VariantProgress>& progress,
                const std::function<void()>& changed) {
    for (const auto& [pid, exit] : std::exchange(m_ends->told, {})) {
      const auto it = m_running.find(pid);
      if (it == m_running.end())
        continue;
      Finish(jobs[it->second], exit, progress[it->second]);
      m_running.erase(it);
      Launcher().SignalSession(pid, false);
      changed();
    }
  }

  void Finish(const VariantJob& job, const ToolResult& exit,
              VariantProgress& p) {
    p.ended = RunClock::now();
    if (m_stopping) {
      p.state = VariantState::Stopped;
      return;
    }
    if (!ReadVariantStatus(job.directory, p, job.token)) {
      p.state = VariantState::Failed;
      const bool signalled = exit.ending == ToolResult::Ending::Signalled;
      p.exitStatus =
          exit.ending == ToolResult::Ending::Exited ? exit.exitStatus : -1;
      p.note = signalled ? "ended on signal " + std::to_string(exit.signal)
                         : "ended without a result";
    }
  }

  // Every variant's session, and whatever of it left the session, is given
  // the grace time from now to end after the terminate signal, then killed:
  // nothing of a variant is left. A script that has ended may have left
  // the implementation it ran still ending, so every one is waited for.
  void EndSessions(std::chrono::milliseconds grace) {
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (const std::int64_t pid : m_started) {
      const auto left =
          std::max(std::chrono::milliseconds(0),
                   std::chrono::duration_cast<std::chrono::milliseconds>(
                       deadline - std::chrono::steady_clock::now()));
      if (!Launcher().WaitSessionEnd(pid, left)) {
        Launcher().SignalSession(pid, true);
        Launcher().WaitSessionEnd(pid, 2s);
      }
    }
  }

  int m_parallel;
  bool m_stopping = false;
  std::shared_ptr<Ends> m_ends;
  std::map<std::int64_t, std::size_t> m_running; // pid -> job
  std::vector<std::int64_t> m_started;           // every script started
};

} // namespace

std::unique_ptr<ExploreEngine> MakeLocalEngine(int parallel) {
  return std::make_unique<LocalEngine>(parallel);
}

} // namespace kelt::flow
