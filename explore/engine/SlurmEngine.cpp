// The Slurm engine: one job array, squeue for progress, scancel to stop,
// each run through the launcher with its output captured.
#include "SlurmEngine.h"

#include "core/BatchRun.h"
#include "core/CapturedRun.h"
#include "core/FileLayer.h"
#include "core/LauncherPort.h"
#include "core/TextLines.h"
#include "core/WaitState.h"
#include "project/ProfileFile.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace kelt::flow {
namespace {

using namespace std::chrono_literals;

// How often the queue is read while the array runs.
constexpr auto kQueueInterval = 250ms;
// How long a cancelled array may take to leave the queue.
constexpr auto kCancelTimeout = 30s;

struct Captured {
  bool ran = false;   // started and ended with status 0
  std::string output; // its standard output
  std::string errors; // its standard error, or why it did not run
  std::string text;   // the command as the user reads it
};

// Runs a cluster command in the exploration's directory through the
// launcher, which captures its output, and waits for its end with the
// event loop running.
Captured RunCaptured(const std::string& directory, const std::string& program,
                     const std::vector<std::string>& arguments) {
  Command command(program);
  for (const std::string& a : arguments)
    command.Fixed(" ").Arg(a);
  const CapturedRun run = Launcher().RunCaptured(command, directory);
  Captured captured;
  captured.text = command.Text();
  captured.output = run.output;
  captured.errors = run.errors;
  captured.ran = run.result.ending == ToolResult::Ending::Exited &&
                 run.result.exitStatus == 0;
  if (!captured.ran && captured.errors.empty() && captured.output.empty()) {
    switch (run.result.ending) {
    case ToolResult::Ending::NotStarted:
      captured.errors = run.result.error;
      break;
    case ToolResult::Ending::Signalled:
      captured.errors = "ended on signal " + std::to_string(run.result.signal);
      break;
    case ToolResult::Ending::Exited:
      captured.errors =
          "ended with exit status " + std::to_string(run.result.exitStatus);
      break;
    default:
      captured.errors = "did not end";
    }
  }
  return captured;
}

std::string FirstLine(std::string text) {
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos)
    text.resize(end);
  return text;
}

std::string Failure(const Captured& c) {
  std::string output = c.errors;
  if (!c.output.empty() &&
      c.output.find_first_not_of(" \r\n") != std::string::npos)
    output += (output.empty() ? "" : "\n") + c.output;
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
    output.pop_back();
  return "the command '" + c.text +
         "' failed: " + (output.empty() ? std::string("no output") : output);
}

// The cluster the commands reach: the one SLURM_CONF names, empty for the
// default one.
std::string ClusterSetting() {
  const char* conf = std::getenv("SLURM_CONF");
  return conf != nullptr ? conf : "";
}

std::string ClusterText(const std::string& cluster) {
  return cluster.empty() ? std::string("the default cluster")
                         : "the cluster of SLURM_CONF=" + cluster;
}

// Waits for the next look at the queue with the event loop running.
void PauseWhileCancelling() {
  QEventLoop loop;
  QTimer::singleShot(kQueueInterval, &loop, &QEventLoop::quit);
  if (!ProgramEnding())
    loop.exec();
}

// What scancel says of a job the cluster no longer knows: it has ended.
bool JobUnknown(const Captured& c) {
  return (c.errors + c.output).find("Invalid job id") != std::string::npos;
}

struct Cancelled {
  bool answered = false; // the cluster took the scancel
  std::string problem;   // why not, or why the array stays queued
};

// scancel of the whole array, then the queue read until nothing of it is
// left in it.
Cancelled CancelArray(const std::string& directory, const std::string& job) {
  Cancelled done;
  const Captured cancel = RunCaptured(directory, "scancel", {job});
  if (!cancel.ran && !JobUnknown(cancel)) {
    done.problem = Failure(cancel);
    return done;
  }
  done.answered = true;
  const auto deadline = std::chrono::steady_clock::now() + kCancelTimeout;
  while (true) {
    const Captured queue =
        RunCaptured(directory, "squeue", {"-h", "-r", "-j", job});
    if (!queue.ran ||
        queue.output.find_first_not_of(" \r\n") == std::string::npos)
      return done;
    if (std::chrono::steady_clock::now() >= deadline || ProgramEnding()) {
      done.problem = "job " + job + " is still in the queue after scancel";
      return done;
    }
    PauseWhileCancelling();
  }
}

std::string RecordPath(const std::string& exploreDirectory) {
  return JoinPath(exploreDirectory, kArrayRecordFileName);
}

class SlurmEngine final : public ExploreEngine {
public:
  SlurmEngine(EngineSettings settings, std::string directory)
      : m_settings(std::move(settings)), m_directory(std::move(directory)) {}

  std::string Run(const std::vector<VariantJob>& jobs,
                  std::vector<VariantProgress>& progress,
                  const std::function<void()>& changed) override {
    progress.assign(jobs.size(), {});
    // A backslash in an output name turns all of its pattern off: the
    // tasks' outputs could not be told apart.
    if (m_directory.find('\\') != std::string::npos)
      return StopAll(progress, changed,
                     "the Slurm engine cannot name the variants' output "
                     "files under " +
                         m_directory +
                         " (it holds a backslash): explore with the local "
                         "engine, or from a project whose path has none");
    // The array's script is the job's content: the cluster reads it from
    // the exploration's directory.
    const std::string script = JoinPath(m_directory, "variants.sh");
    const std::string token = jobs.empty() ? std::string() : jobs[0].token;
    RewriteFile(script, ArrayScriptText(m_directory, token));
    if (DosError()) {
      ClearDosError();
      return StopAll(progress, changed, "cannot write " + script);
    }
    const auto submitStart = std::chrono::steady_clock::now();
    const Captured submitted =
        RunCaptured(m_directory, "sbatch",
                    SbatchArguments(m_settings, static_cast<int>(jobs.size()),
                                    ParallelRuns(m_settings), m_directory));
    m_submitSeconds = std::chrono::duration<double>(
                          std::chrono::steady_clock::now() - submitStart)
                          .count();
    if (!submitted.ran)
      return StopAll(progress, changed, Failure(submitted));
    m_job = FirstLine(submitted.output);
    m_job = m_job.substr(0, m_job.find(';'));
    if (m_job.empty() ||
        m_job.find_first_not_of("0123456789") != std::string::npos)
      return StopAll(progress, changed,
                     "sbatch gave no job number: " + submitted.output);
    // Kept until the array has left the queue: KELT may end, or the
    // cluster stop answering, before then.
    if (std::string problem = WriteRecord(token); !problem.empty()) {
      Cancel(progress, changed, {});
      return problem + ": the array was cancelled";
    }
    for (VariantProgress& p : progress)
      p.state = VariantState::Pending;
    changed();

    while (true) {
      if (m_stopping)
        return Cancel(progress, changed, {});
      const Captured queue = RunCaptured(
          m_directory, "squeue", {"-h", "-r", "-j", m_job, "-o", "%K %T %r"});
      if (m_stopping)
        return Cancel(progress, changed, {});
      if (!queue.ran) {
        // The array may still run: it is ended, not left behind.
        const std::string why = Failure(queue);
        const std::string cancelled = Cancel(progress, changed, why);
        return cancelled.empty() ? why : cancelled;
      }
      std::map<int, QueueLine> listed;
      for (const QueueLine& line : ParseQueue(queue.output))
        listed[line.task] = line;
      bool open = false;
      for (std::size_t i = 0; i < jobs.size(); ++i)
        open = Update(static_cast<int>(i), jobs[i], listed, progress[i],
                      changed) ||
               open;
      if (!open) {
        ForgetRecord();
        return {};
      }
      Pause();
    }
  }

  void Stop() override {
    m_stopping = true;
    if (m_pause)
      m_pause->quit();
  }
  double SubmitSeconds() const override { return m_submitSeconds; }

private:
  // True while the task has not ended.
  bool Update(int task, const VariantJob& job,
              const std::map<int, QueueLine>& listed, VariantProgress& p,
              const std::function<void()>& changed) {
    if (VariantEnded(p.state))
      return false;
    const auto it = listed.find(task);
    if (it != listed.end()) {
      const QueueLine& line = it->second;
      if (line.state == "PENDING" && PendingForEver(line.reason)) {
        RunCaptured(m_directory, "scancel",
                    {m_job + "_" + std::to_string(task)});
        p.state = VariantState::Failed;
        p.note = "the cluster cannot start it (" + line.reason + ")";
        p.ended = RunClock::now();
        changed();
        return false;
      }
      const VariantState now = line.state == "PENDING" ? VariantState::Pending
                                                       : VariantState::Running;
      if (now != p.state) {
        if (now == VariantState::Running)
          p.started = RunClock::now();
        p.state = now;
        changed();
      }
      return true;
    }
    // Gone from the queue: ended, with or without its result. Without one,
    // the accounting (where the cluster keeps it) says how it ended.
    if (!ReadVariantStatus(job.directory, p, job.token)) {
      p.state = VariantState::Failed;
      p.ended = RunClock::now();
      const Captured account =
          RunCaptured(m_directory, "sacct",
                      {"-n", "-X", "-P", "-o", "State,ExitCode", "-j",
                       m_job + "_" + std::to_string(task)});
      const std::string state = FirstLine(account.output);
      p.note =
          "the job ended without a result" +
          (account.ran && !state.empty() ? " (" + state + ")" : std::string()) +
          ", see " +
          JoinPath(m_directory, "slurm-" + std::to_string(task) + ".out");
    }
    changed();
    return false;
  }

  // Waits for the next look at the queue with the event loop running; a
  // Stop ends the wait early.
  void Pause() {
    QEventLoop loop;
    m_pause = &loop;
    QTimer::singleShot(kQueueInterval, &loop, &QEventLoop::quit);
    if (!m_stopping && !ProgramEnding())
      loop.exec();
    m_pause = nullptr;
  }

  // Ends the array. When the cluster does not answer, its record stays for
  // the next exploration, which cancels it first; `why` is what showed the
  // cluster silent before, if anything.
  std::string Cancel(std::vector<VariantProgress>& progress,
                     const std::function<void()>& changed,
                     const std::string& why) {
    const Cancelled cancelled = CancelArray(m_directory, m_job);
    std::string problem;
    if (!cancelled.answered)
      problem = "the cluster did not answer: job " + m_job +
                " may still run; KELT cancels it at the next exploration (" +
                (why.empty() ? cancelled.problem : why) + ")";
    else if (!cancelled.problem.empty())
      problem = cancelled.problem + ": KELT cancels it at the next exploration";
    else
      ForgetRecord();
    for (VariantProgress& p : progress)
      if (!VariantEnded(p.state)) {
        p.state = VariantState::Stopped;
        p.ended = RunClock::now();
        if (!cancelled.answered)
          p.note = "the cluster did not answer: it may still run";
      }
    changed();
    return problem;
  }

  // The array's job, cluster and exploration in the exploration's
  // directory. Empty text, or why it could not be written.
  std::string WriteRecord(const std::string& token) {
    const std::string path = RecordPath(m_directory);
    RewriteFile(path, ArrayRecordText(m_job, ClusterSetting(), token));
    if (!DosError())
      return {};
    std::string problem = "cannot write " + path + ": " + LastErrorText();
    ClearDosError();
    return problem;
  }

  void ForgetRecord() {
    KillFile(RecordPath(m_directory));
    ClearDosError();
  }

  std::string StopAll(std::vector<VariantProgress>& progress,
                      const std::function<void()>& changed,
                      const std::string& why) {
    for (VariantProgress& p : progress)
      p.state = VariantState::Stopped;
    changed();
    return why;
  }

  EngineSettings m_settings;
  std::string m_directory;
  std::string m_job;
  bool m_stopping = false;
  double m_submitSeconds = 0;
  QEventLoop* m_pause = nullptr;
};

} // namespace

std::unique_ptr<ExploreEngine> MakeSlurmEngine(const EngineSettings& settings,
                                               const std::string& directory) {
  return std::make_unique<SlurmEngine>(settings, directory);
}

std::string ArrayScriptText(const std::string& exploreDirectory,
                            const std::string& token) {
  return "#!/bin/sh\n"
         "# One variant of the exploration per array task; the token tells a\n"
         "# later exploration's copy from this one's.\n"
         "exec /bin/sh " +
         ShellQuote(exploreDirectory) +
         "/$((SLURM_ARRAY_TASK_ID + 1))/variant.bat " + ShellQuote(token) +
         "\n";
}

std::string ArrayRecordText(const std::string& job, const std::string& cluster,
                            const std::string& token) {
  return "[array]\r\njob=" + job + "\r\ncluster=" + cluster +
         "\r\nstarted=" + token + "\r\n";
}

std::string CancelLeftArray(const std::string& exploreDirectory) {
  const std::string record = RecordPath(exploreDirectory);
  if (!Exist(record)) {
    ClearDosError();
    return {};
  }
  const std::string job = ReadProfileValue(record, "array", "job").value;
  const std::string cluster =
      ReadProfileValue(record, "array", "cluster").value;
  ClearDosError();
  const std::string yourself =
      "; or cancel it yourself (scancel " + job + ") and remove " + record;
  if (job.empty() || job.find_first_not_of("0123456789") != std::string::npos)
    return record + " names no job: cancel what it submitted yourself and "
                    "remove it";
  if (cluster != ClusterSetting())
    return "job " + job + " of an earlier exploration may still run on " +
           ClusterText(cluster) + ", not on " + ClusterText(ClusterSetting()) +
           " set now: KELT cancels it before this exploration copies "
           "anything, when SLURM_CONF names that cluster again" +
           yourself;
  const Cancelled cancelled = CancelArray(exploreDirectory, job);
  if (!cancelled.answered)
    return "the cluster did not answer: job " + job +
           " of an earlier exploration may still run, and KELT cancels it "
           "before this exploration copies anything (" +
           cancelled.problem + ")" + yourself;
  if (!cancelled.problem.empty())
    return cancelled.problem + " (of an earlier exploration)" + yourself;
  KillFile(record);
  ClearDosError();
  return {};
}

std::vector<std::string> SbatchArguments(const EngineSettings& settings,
                                         int variants, int parallel,
                                         const std::string& exploreDirectory) {
  // The output's name is a pattern: a % of the directory is written %%
  // (a relative name would be the working directory's, expanded too). The
  // working directory is taken as it is.
  std::string pattern;
  for (const char c : exploreDirectory)
    pattern += c == '%' ? std::string("%%") : std::string(1, c);
  std::vector<std::string> args = {"--parsable", "--job-name=kelt-explore",
                                   "--array=0-" + std::to_string(variants - 1) +
                                       "%" + std::to_string(parallel),
                                   "--chdir=" + exploreDirectory,
                                   "--output=" +
                                       JoinPath(pattern, "slurm-%a.out")};
  if (!settings.license.empty()) {
    args.push_back("-L");
    args.push_back(settings.license + ":1");
  }
  if (!settings.partition.empty())
    args.push_back("--partition=" + settings.partition);
  args.push_back(JoinPath(exploreDirectory, "variants.sh"));
  return args;
}

std::vector<QueueLine> ParseQueue(const std::string& text) {
  std::vector<QueueLine> lines;
  for (const TextLine& line : SplitLines(text, LineRule{false, false})) {
    std::istringstream words{std::string(line.text)};
    QueueLine q;
    std::string task;
    if (!(words >> task >> q.state))
      continue;
    std::getline(words, q.reason);
    q.reason.erase(0, q.reason.find_first_not_of(' '));
    while (!q.reason.empty() &&
           (q.reason.back() == '\r' || q.reason.back() == ' '))
      q.reason.pop_back();
    try {
      std::size_t used = 0;
      q.task = std::stoi(task, &used);
      if (used != task.size())
        continue; // the array's own line ("4-15%4") while it is split
    } catch (...) {
      continue;
    }
    lines.push_back(std::move(q));
  }
  return lines;
}

bool PendingForEver(const std::string& reason) {
  static const char* const kNever[] = {"DependencyNeverSatisfied",
                                       "BadConstraints",
                                       "InvalidAccount",
                                       "InvalidQOS",
                                       "PartitionConfig",
                                       "JobHeldAdmin",
                                       "JobHeldUser",
                                       "launch failed requeued held"};
  for (const char* never : kNever)
    if (reason.find(never) != std::string::npos)
      return true;
  return false;
}

} // namespace kelt::flow
