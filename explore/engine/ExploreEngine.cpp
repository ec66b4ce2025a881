// What both engines share, and the engine of this computer: at most N
// scripts at once through the launcher, each in a session of its own so
// Stop ends everything a variant started.
#include "ExploreEngine.h"

#include "SlurmEngine.h"

#include "core/FileLayer.h"
#include "core/LauncherPort.h"
#include "project/ProfileFile.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace kelt::flow {
namespace {

using namespace std::chrono_literals;

// A stopped variant gets this long to end after the terminate signal
// before it is killed, as a stopped tool does.
constexpr auto kStopGrace = 3s;

RunClock::time_point FromNanoseconds(const std::string& text) {
  try {
    return RunClock::time_point(std::chrono::duration_cast<RunClock::duration>(
        std::chrono::nanoseconds(std::stoll(text))));
  } catch (...) {
    return {};
  }
}

// The processes whose parent is this one, other than those in `ours`.
std::vector<pid_t> AdoptedChildren(const std::set<std::int64_t>& ours) {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr)
    return found;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(proc)) {
    const std::string name = entry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::string line = ReadFileBytes("/proc/" + name + "/stat");
    ClearDosError();
    line.resize(std::min(line.size(), line.find('\n')));
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream fields(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (parent == self && ours.count(pid) == 0)
      found.push_back(pid);
  }
  ::closedir(proc);
  return found;
}

// While it lives, this process adopts the orphans of what it started: a
// variant's tools run in sessions of their own, and one whose variant ended
// before it could stop it is found (and ended) here rather than left to
// run on under init.
class OrphanCatcher {
public:
  OrphanCatcher() {
    ::prctl(PR_GET_CHILD_SUBREAPER, &m_was, 0, 0, 0);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  }
  // The process stays what it was before (the launcher may have made it
  // the subreaper for good).
  ~OrphanCatcher() { ::prctl(PR_SET_CHILD_SUBREAPER, m_was, 0, 0, 0); }
  OrphanCatcher(const OrphanCatcher&) = delete;
  OrphanCatcher& operator=(const OrphanCatcher&) = delete;

  // Ends every adopted process (terminate, then kill after the grace time)
  // and reaps it; their own children come to this process in turn.
  void EndOrphans(const std::set<std::int64_t>& ours,
                  std::chrono::milliseconds grace) {
    for (int round = 0; round < 100; ++round) {
      const std::vector<pid_t> orphans = AdoptedChildren(ours);
      if (orphans.empty())
        return;
      for (const pid_t pid : orphans)
        ::kill(pid, round == 0 ? SIGTERM : SIGKILL);
      const auto deadline = std::chrono::steady_clock::now() + grace;
      for (const pid_t pid : orphans) {
        // Its end wakes the wait (a process descriptor turns readable).
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (fd >= 0) {
          const auto left =
              std::chrono::duration_cast<std::chrono::milliseconds>(
                  deadline - std::chrono::steady_clock::now());
          pollfd end{fd, POLLIN, 0};
          ::poll(&end, 1,
                 static_cast<int>(std::max<long long>(0, left.count())));
          ::close(fd);
        }
        ::waitpid(pid, nullptr, WNOHANG);
      }
      grace = std::chrono::milliseconds(500);
    }
  }

private:
  int m_was = 0;
};

class LocalEngine final : public ExploreEngine {
public:
  explicit LocalEngine(int parallel) : m_parallel(std::max(1, parallel)) {}

  std::string Run(const std::vector<VariantJob>& jobs,
                  std::vector<VariantProgress>& progress,
                  const std::function<void()>& changed) override {
    progress.assign(jobs.size(), {});
    OrphanCatcher orphans;
    std::map<std::int64_t, std::size_t> running; // pid -> job
    std::size_t next = 0;
    std::string problem;
    while (true) {
      while (!m_stopping && problem.empty() &&
             static_cast<int>(running.size()) < m_parallel &&
             next < jobs.size()) {
        const std::size_t index = next++;
        const StartResult started = Launcher().Start(
            Command().Arg(jobs[index].script), WindowStyle::Minimized);
        VariantProgress& p = progress[index];
        p.started = RunClock::now();
        if (!started.started) {
          p.state = VariantState::Failed;
          p.ended = p.started;
          p.note =
              "could not start " + jobs[index].script + ": " + started.error;
          problem = p.note;
        } else {
          p.state = VariantState::Running;
          running[started.pid] = index;
          m_pids.push_back(started.pid);
          m_started.insert(started.pid);
        }
        changed();
      }
      if (m_stopping) {
        EndStopped(running, jobs, progress);
        orphans.EndOrphans(m_started, kStopGrace);
        changed();
        break;
      }
      if (running.empty())
        break;
      std::vector<std::int64_t> pids;
      for (const auto& [pid, index] : running)
        pids.push_back(pid);
      Launcher().WaitForChange(pids);
      for (auto it = running.begin(); it != running.end();) {
        if (Launcher().IsAlive(it->first)) {
          ++it;
          continue;
        }
        const ToolResult exit = Launcher().WaitForExit(it->first);
        Finish(jobs[it->second], exit, progress[it->second]);
        Forget(it->first);
        it = running.erase(it);
        changed();
      }
    }
    // Whatever a variant left running when it ended goes with it.
    orphans.EndOrphans(m_started, std::chrono::milliseconds(500));
    for (std::size_t i = next; i < jobs.size(); ++i)
      if (m_stopping || !problem.empty())
        progress[i].state = VariantState::Stopped;
    changed();
    return problem;
  }

  void Stop() override {
    m_stopping = true;
    for (const std::int64_t pid : m_pids)
      Launcher().SignalSession(pid, false);
  }

private:
  void Finish(const VariantJob& job, const ToolResult& exit,
              VariantProgress& p) {
    p.ended = RunClock::now();
    if (m_stopping) {
      p.state = VariantState::Stopped;
      return;
    }
    if (!ReadVariantStatus(job.directory, p)) {
      p.state = VariantState::Failed;
      const bool signalled = exit.ending == ToolResult::Ending::Signalled;
      p.exitStatus =
          exit.ending == ToolResult::Ending::Exited ? exit.exitStatus : -1;
      p.note = signalled ? "ended on signal " + std::to_string(exit.signal)
                         : "ended without a result";
    }
  }

  // Terminated, given the grace time, then killed: nothing of a stopped
  // variant is left. A script that has ended may have left the
  // implementation it ran still ending, so every session is waited for.
  void EndStopped(std::map<std::int64_t, std::size_t>& running,
                  const std::vector<VariantJob>& jobs,
                  std::vector<VariantProgress>& progress) {
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    for (const std::int64_t pid : m_started) {
      const auto left =
          std::max(std::chrono::milliseconds(0),
                   std::chrono::duration_cast<std::chrono::milliseconds>(
                       deadline - std::chrono::steady_clock::now()));
      if (!Launcher().WaitSessionEnd(pid, left)) {
        Launcher().SignalSession(pid, true);
        Launcher().WaitSessionEnd(pid, 2s);
      }
      if (const auto it = running.find(pid); it != running.end()) {
        Finish(jobs[it->second], Launcher().WaitForExit(pid),
               progress[it->second]);
        Forget(pid);
      }
    }
    running.clear();
  }

  void Forget(std::int64_t pid) {
    m_pids.erase(std::remove(m_pids.begin(), m_pids.end(), pid), m_pids.end());
  }

  int m_parallel;
  bool m_stopping = false;
  std::vector<std::int64_t> m_pids; // running
  std::set<std::int64_t> m_started; // every script started, for the reaper
};

} // namespace

const char* VariantStateText(VariantState state) {
  switch (state) {
  case VariantState::Waiting:
    return "waiting";
  case VariantState::Pending:
    return "pending";
  case VariantState::Running:
    return "running";
  case VariantState::Succeeded:
    return "ok";
  case VariantState::Failed:
    return "failed";
  case VariantState::Stopped:
    return "stopped";
  }
  return "";
}

bool VariantEnded(VariantState state) {
  return state == VariantState::Succeeded || state == VariantState::Failed ||
         state == VariantState::Stopped;
}

int ParallelRuns(const EngineSettings& settings) {
  int parallel = settings.slotCount > 0
                     ? settings.slotCount
                     : static_cast<int>(std::thread::hardware_concurrency());
  parallel = std::max(1, parallel);
  if (!settings.license.empty() && settings.licenseCount > 0)
    parallel = std::min(parallel, settings.licenseCount);
  return parallel;
}

bool ReadVariantStatus(const std::string& directory,
                       VariantProgress& progress) {
  const std::string file =
      (std::filesystem::path(directory) / "variant.status").string();
  const ProfileValue status = ReadProfileValue(file, "variant", "status");
  if (!status.found)
    return false;
  try {
    progress.exitStatus = std::stoi(status.value);
  } catch (...) {
    return false;
  }
  progress.state =
      progress.exitStatus == 0 ? VariantState::Succeeded : VariantState::Failed;
  const auto started =
      FromNanoseconds(ReadProfileValue(file, "variant", "started").value);
  const auto ended =
      FromNanoseconds(ReadProfileValue(file, "variant", "ended").value);
  if (started != RunClock::time_point{} && ended >= started) {
    progress.started = started;
    progress.ended = ended;
  }
  if (progress.exitStatus != 0 && progress.note.empty())
    progress.note = "the implementation ended with exit status " +
                    std::to_string(progress.exitStatus);
  return true;
}

std::unique_ptr<ExploreEngine> MakeEngine(const EngineSettings& settings,
                                          const std::string& exploreDirectory,
                                          std::string& error) {
  if (settings.engine == "local")
    return std::make_unique<LocalEngine>(ParallelRuns(settings));
  if (settings.engine == "slurm")
    return MakeSlurmEngine(settings, exploreDirectory);
  error = "unknown engine '" + settings.engine + "' (local or slurm)";
  return nullptr;
}

} // namespace kelt::flow
