// The Slurm engine against a scripted cluster: the launcher's journal shows
// what it ran. Following the array is squeue after squeue through the
// launcher's captured runs, nothing else: no shell, no script of its own.
#include "explore/engine/SlurmEngine.h"

#include "core/CapturedRun.h"

#include "tests/support/Environment.h"
#include "tests/support/JournalingLauncher.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace kelt::flow {
namespace {

using test::JournalingLauncher;
using test::LaunchRecord;
using test::TempDir;

constexpr const char* kJob = "4242";
constexpr const char* kToken = "1767562806-0badcafe";

CapturedRun Answer(int status, std::string output = {},
                   std::string errors = {}) {
  return {
      ToolResult::Ended("", ToolResult::ExitedWith(status), RunClock::now()),
      std::move(output), std::move(errors)};
}

class SlurmEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    explore = dir.MakeDir("explore");
    for (int i = 1; i <= 2; ++i) {
      const std::string copy = dir.MakeDir("explore/" + std::to_string(i));
      jobs.push_back({i, copy, copy + "/variant.bat", kToken});
    }
    launcher.onRunCaptured = [this](const LaunchRecord& run) {
      if (run.program == "sbatch") {
        scriptAtSubmit = test::ReadBytes(explore + "/variants.sh");
        return sbatch;
      }
      if (run.program == "squeue") {
        const std::size_t round = squeueRuns++;
        if (onSqueue)
          onSqueue(round);
        return Answer(0, round < queue.size() ? queue[round] : "");
      }
      return Answer(0);
    };
  }

  // Runs the engine; `changed` is also told the engine, to stop it.
  std::string Run(const std::function<void(ExploreEngine&)>& changed = {}) {
    EngineSettings settings;
    settings.engine = "slurm";
    settings.slotCount = 2;
    const auto engine = MakeSlurmEngine(settings, explore);
    return engine->Run(jobs, progress, [&] {
      seen.push_back(VariantStateText(progress[0].state));
      if (changed)
        changed(*engine);
    });
  }

  // What the launcher ran, one line each; it started nothing else.
  std::vector<std::string> Ran() const {
    std::vector<std::string> ran;
    for (const std::string& event : launcher.events) {
      EXPECT_EQ(event.rfind("run ", 0), 0u) << event;
      ran.push_back(event.substr(4));
    }
    const std::set<std::string> cluster = {"sbatch", "squeue", "scancel",
                                           "sacct"};
    for (const LaunchRecord& run : launcher.starts) {
      EXPECT_TRUE(cluster.count(run.program)) << run.text;
      EXPECT_EQ(run.directory, explore) << run.text;
    }
    return ran;
  }

  // The exploration's directory holds the copies and the array's script.
  void OnlyTheArrayScriptIsWritten() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(explore))
      names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"1", "2", "variants.sh"}));
    EXPECT_EQ(scriptAtSubmit, ArrayScriptText(explore, kToken));
  }

  void Status(int copy, int status) const {
    const std::string within =
        std::filesystem::path(explore).lexically_relative(dir.Path()).string();
    dir.Write(within + "/" + std::to_string(copy) + "/variant.status",
              "[variant]\r\nstatus=" + std::to_string(status) +
                  "\r\ntoken=" + kToken + "\r\n");
  }

  TempDir dir;
  std::string explore;
  std::vector<VariantJob> jobs;
  std::vector<VariantProgress> progress;
  JournalingLauncher launcher;
  CapturedRun sbatch = Answer(0, std::string(kJob) + "\n");
  std::vector<std::string> queue; // squeue's answer, round by round
  std::function<void(std::size_t round)> onSqueue;
  std::size_t squeueRuns = 0;
  std::string scriptAtSubmit;
  std::vector<std::string> seen; // variant 1's state at each change
};

const std::string kFollow =
    std::string("squeue -h -r -j ") + kJob + " -o %K %T %r";

TEST_F(SlurmEngineTest, TheArrayIsFollowedBySqueueAloneUntilItsTasksLeave) {
  queue = {"0 PENDING Resources\n1 PENDING Priority\n",
           "0 RUNNING None\n1 PENDING Priority\n", "1 RUNNING None\n", ""};
  // A task leaves the queue once its script has left its status.
  onSqueue = [this](std::size_t round) {
    if (round == 2)
      Status(1, 0);
    if (round == 3)
      Status(2, 3);
  };
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(progress[0].state, VariantState::Succeeded);
  EXPECT_EQ(progress[1].state, VariantState::Failed);
  EXPECT_EQ(progress[1].exitStatus, 3);
  EXPECT_EQ(seen.front(), "pending");
  EXPECT_NE(std::find(seen.begin(), seen.end(), "running"), seen.end());
  const std::vector<std::string> ran = Ran();
  ASSERT_EQ(ran.size(), 5u);
  EXPECT_EQ(ran[0].rfind("sbatch --parsable --job-name=kelt-explore "
                         "--array=0-1%2 ",
                         0),
            0u)
      << ran[0];
  for (std::size_t i = 1; i < ran.size(); ++i)
    EXPECT_EQ(ran[i], kFollow);
  EXPECT_EQ(launcher.starts[1].arguments.back(), "%K %T %r");
  OnlyTheArrayScriptIsWritten();
}

TEST_F(SlurmEngineTest, StopCancelsTheArrayAndWaitsUntilItHasLeft) {
  queue = {"0 RUNNING None\n1 PENDING Priority\n", "0 RUNNING None\n", ""};
  EXPECT_EQ(Run([](ExploreEngine& engine) { engine.Stop(); }), "");
  for (const VariantProgress& p : progress)
    EXPECT_EQ(p.state, VariantState::Stopped);
  // Cancelled before the first look at the queue; then the queue is read
  // until the array has left it.
  const std::vector<std::string> ran = Ran();
  ASSERT_EQ(ran.size(), 5u);
  EXPECT_EQ(ran[1], std::string("scancel ") + kJob);
  for (std::size_t i = 2; i < ran.size(); ++i)
    EXPECT_EQ(ran[i], std::string("squeue -h -r -j ") + kJob);
  OnlyTheArrayScriptIsWritten();
}

TEST_F(SlurmEngineTest, ATaskThatCanNeverStartIsCancelledAndFails) {
  queue = {"0 PENDING DependencyNeverSatisfied\n1 RUNNING None\n", ""};
  onSqueue = [this](std::size_t round) {
    if (round == 1)
      Status(2, 0);
  };
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(progress[0].state, VariantState::Failed);
  EXPECT_NE(progress[0].note.find("DependencyNeverSatisfied"),
            std::string::npos)
      << progress[0].note;
  EXPECT_EQ(progress[1].state, VariantState::Succeeded);
  const std::vector<std::string> ran = Ran();
  ASSERT_EQ(ran.size(), 4u);
  EXPECT_EQ(ran[2], std::string("scancel ") + kJob + "_0");
  OnlyTheArrayScriptIsWritten();
}

TEST_F(SlurmEngineTest, ARefusedSubmissionIsNamedWithTheClustersWords) {
  sbatch = Answer(1, "", "sbatch: error: invalid partition specified: fpga\n");
  const std::string why = Run();
  EXPECT_EQ(why.rfind("the command 'sbatch --parsable ", 0), 0u) << why;
  EXPECT_NE(why.find("' failed: sbatch: error: invalid partition specified: "
                     "fpga"),
            std::string::npos)
      << why;
  for (const VariantProgress& p : progress)
    EXPECT_EQ(p.state, VariantState::Stopped);
  EXPECT_EQ(Ran().size(), 1u);
}

TEST_F(SlurmEngineTest, AClusterCommandThatCannotStartIsNamed) {
  launcher.installedPrograms = std::set<std::string>{"squeue", "scancel"};
  const std::string why = Run();
  EXPECT_EQ(why.rfind("the command 'sbatch ", 0), 0u) << why;
  EXPECT_NE(why.find("failed: not found"), std::string::npos) << why;
  EXPECT_TRUE(launcher.starts.empty());
}

const std::string kSilent =
    "scancel: error: Kill job error on job id 4242: Unable to contact slurm "
    "controller (connect failure)\n";

std::string Record(const std::string& explore) {
  return test::ReadBytes(explore + "/" + kArrayRecordFileName);
}

// The array is on record from its submission until it has left the queue:
// KELT may end before then.
TEST_F(SlurmEngineTest, TheArrayIsOnRecordWhileItIsQueued) {
  kelt::test::SetEnvironment("SLURM_CONF", "/c/slurm.conf");
  queue = {"0 RUNNING None\n1 RUNNING None\n", ""};
  std::string whileQueued;
  onSqueue = [&](std::size_t round) {
    if (round == 0)
      whileQueued = Record(explore);
    if (round == 1) {
      Status(1, 0);
      Status(2, 0);
    }
  };
  EXPECT_EQ(Run(), "");
  kelt::test::UnsetEnvironment("SLURM_CONF");
  EXPECT_EQ(whileQueued, ArrayRecordText(kJob, "/c/slurm.conf", kToken));
  EXPECT_NE(whileQueued.find("job=4242\r\n"), std::string::npos);
  EXPECT_NE(whileQueued.find(std::string("started=") + kToken),
            std::string::npos);
  OnlyTheArrayScriptIsWritten();
}

// When the cluster stops answering, at Stop or while the array is
// followed, the variants are not said to have stopped for sure: the text
// and their notes say the job may still run, and its record stays for the
// next exploration.
struct SilentCase {
  const char* name;
  bool stop;       // Stop, else squeue fails while following
  bool recordKept; // scancel does not answer
};

class SlurmSilentCluster : public SlurmEngineTest,
                           public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SlurmSilentCluster, TheRecordStaysAndTheTextSaysTheJobMayRun) {
  const SilentCase& c = GetParam();
  launcher.onRunCaptured =
      [&, scripted = launcher.onRunCaptured](const LaunchRecord& run) {
        if (run.program == "scancel")
          return c.recordKept ? Answer(1, "", kSilent) : Answer(0);
        if (run.program == "squeue" && !c.stop)
          return Answer(1, "",
                        "slurm_load_jobs error: Unable to contact slurm "
                        "controller (connect failure)\n");
        if (run.program == "squeue" && c.stop)
          return Answer(0, "");
        return scripted(run);
      };
  const std::string why = Run([&](ExploreEngine& engine) {
    if (c.stop)
      engine.Stop();
  });
  for (const VariantProgress& p : progress)
    EXPECT_EQ(p.state, VariantState::Stopped);
  const bool recorded = std::filesystem::exists(std::filesystem::path(explore) /
                                                kArrayRecordFileName);
  EXPECT_EQ(recorded, c.recordKept);
  if (c.recordKept) {
    EXPECT_EQ(why.rfind("the cluster did not answer: job 4242 may still run; "
                        "KELT cancels it at the next exploration (",
                        0),
              0u)
        << why;
    EXPECT_NE(why.find("Unable to contact slurm controller"), std::string::npos)
        << why;
    for (const VariantProgress& p : progress)
      EXPECT_NE(p.note.find("may still run"), std::string::npos) << p.note;
    EXPECT_EQ(Record(explore), ArrayRecordText(kJob, "", kToken));
  } else {
    EXPECT_EQ(why.find("may still run"), std::string::npos) << why;
    for (const VariantProgress& p : progress)
      EXPECT_EQ(p.note, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlurmSilentCluster,
    ::testing::Values(SilentCase{"StopUnanswered", true, true},
                      SilentCase{"StopAnswered", true, false},
                      SilentCase{"QueueUnanswered", false, true},
                      SilentCase{"QueueFailsCancelAnswered", false, false}),
    [](const auto& row) { return std::string(row.param.name); });

// A task that leaves the queue with the status of another exploration
// (an old array's task in this one's copy) has no result of this one.
TEST_F(SlurmEngineTest, AStatusOfAnotherTokenIsNoResult) {
  queue = {""};
  onSqueue = [this](std::size_t) {
    dir.Write("explore/1/variant.status",
              "[variant]\r\nstatus=0\r\ntoken=1700000000-00000000\r\n");
    Status(2, 0);
  };
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(progress[0].state, VariantState::Failed);
  EXPECT_NE(progress[0].note.find("without a result"), std::string::npos)
      << progress[0].note;
  EXPECT_EQ(progress[1].state, VariantState::Succeeded);
}

// What an earlier exploration left recorded is cancelled, and waited for
// until it has left the queue, before the record goes; a cluster that
// does not answer, or another cluster, keeps it and names the job.
struct LeftCase {
  const char* name;
  const char* recordedCluster;
  bool answers;
  std::vector<std::string> ran; // beside the scancel
  bool recordKept;
  const char* said;
};

class SlurmLeftArray : public ::testing::TestWithParam<LeftCase> {};

TEST_P(SlurmLeftArray, IsCancelledBeforeTheNextExploration) {
  const LeftCase& c = GetParam();
  TempDir dir;
  const std::string explore = dir.MakeDir("explore");
  dir.Write("explore/slurm.job",
            ArrayRecordText("4242", c.recordedCluster, "1-aa"));
  kelt::test::SetEnvironment("SLURM_CONF", "/c/slurm.conf");
  JournalingLauncher launcher;
  int queued = 2; // squeue lists the array twice more after scancel
  launcher.onRunCaptured = [&](const LaunchRecord& run) {
    if (!c.answers)
      return Answer(1, "", kSilent);
    if (run.program == "squeue")
      return Answer(0, queued-- > 0 ? "0 RUNNING None\n" : "");
    return Answer(0);
  };
  const std::string why = CancelLeftArray(explore);
  kelt::test::UnsetEnvironment("SLURM_CONF");
  std::vector<std::string> ran;
  for (const std::string& event : launcher.events)
    ran.push_back(event.substr(4));
  EXPECT_EQ(ran, c.ran);
  EXPECT_EQ(std::filesystem::exists(explore + "/slurm.job"), c.recordKept);
  if (std::string(c.said).empty()) {
    EXPECT_EQ(why, "");
  } else {
    EXPECT_NE(why.find(c.said), std::string::npos) << why;
  }
  if (c.recordKept) {
    EXPECT_NE(why.find("scancel 4242"), std::string::npos) << why;
  }
}

const std::vector<std::string> kCancelled = {
    "scancel 4242", "squeue -h -r -j 4242", "squeue -h -r -j 4242",
    "squeue -h -r -j 4242"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SlurmLeftArray,
    ::testing::Values(
        LeftCase{"Answers", "/c/slurm.conf", true, kCancelled, false, ""},
        LeftCase{"Silent",
                 "/c/slurm.conf",
                 false,
                 {"scancel 4242"},
                 true,
                 "the cluster did not answer: job 4242 of an earlier "
                 "exploration may still run"},
        LeftCase{"AnotherCluster",
                 "/d/slurm.conf",
                 true,
                 {},
                 true,
                 "job 4242 of an earlier exploration may still run on the "
                 "cluster of SLURM_CONF=/d/slurm.conf"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SlurmLeftArrayNone, NothingRecordedRunsNothing) {
  TempDir dir;
  JournalingLauncher launcher;
  EXPECT_EQ(CancelLeftArray(dir.MakeDir("explore")), "");
  EXPECT_EQ(CancelLeftArray(dir.Path() + "/missing"), "");
  EXPECT_TRUE(launcher.events.empty());
}

// The name Slurm makes of an output pattern for one task of an array, as
// sbatch does: %% is a %, %A and %j the job, %a the task, %x the job's
// name, %N and %n the node, a number between % and the letter pads it;
// a backslash anywhere turns the pattern off.
std::string SlurmFileName(const std::string& pattern, const std::string& job,
                          int task) {
  if (pattern.find('\\') != std::string::npos) {
    std::string plain = pattern;
    std::erase(plain, '\\');
    return plain;
  }
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      name += pattern[i];
      continue;
    }
    std::size_t at = i + 1;
    while (at < pattern.size() && std::isdigit(pattern[at]))
      ++at;
    const char symbol = at < pattern.size() ? pattern[at] : '\0';
    if (symbol == '%' && at == i + 1)
      name += '%';
    else if (symbol == 'A' || symbol == 'j' || symbol == 'J')
      name += job;
    else if (symbol == 'a')
      name += std::to_string(task);
    else if (symbol == 'x')
      name += "kelt-explore";
    else if (symbol == 'N' || symbol == 'n')
      name += "node0";
    else {
      name += pattern.substr(i, at - i + 1);
    }
    i = at;
  }
  return name;
}

// A project path may hold what Slurm's patterns read: each task's output
// still lands in the exploration's directory, named by its task.
TEST_F(SlurmEngineTest, APercentInThePathIsNoPatternToTheCluster) {
  explore = dir.MakeDir("p%j%a%%x/explore");
  jobs.clear();
  for (int i = 1; i <= 2; ++i) {
    const std::string copy =
        dir.MakeDir("p%j%a%%x/explore/" + std::to_string(i));
    jobs.push_back({i, copy, copy + "/variant.bat", kToken});
  }
  queue = {""};
  onSqueue = [this](std::size_t) {
    Status(1, 0);
    Status(2, 0);
  };
  std::vector<std::string> arguments;
  launcher.onRunCaptured =
      [&, scripted = launcher.onRunCaptured](const LaunchRecord& run) {
        if (run.program == "sbatch")
          arguments = run.arguments;
        return scripted(run);
      };
  const std::string why = Run();
  EXPECT_EQ(why, "");
  std::string output;
  for (const std::string& a : arguments) {
    if (a.rfind("--output=", 0) == 0)
      output = a.substr(9);
    if (a.rfind("--chdir=", 0) == 0) {
      EXPECT_EQ(a.substr(8), explore);
    }
  }
  for (int task = 0; task < 2; ++task)
    EXPECT_EQ(SlurmFileName(output, kJob, task),
              explore + "/slurm-" + std::to_string(task) + ".out")
        << output;
}

// Behind a backslash Slurm reads no pattern at all, so the tasks' outputs
// would be one file: the engine says so and submits nothing.
TEST_F(SlurmEngineTest, ABackslashInThePathIsNamedBeforeSubmitting) {
  explore = dir.MakeDir("p\\q/explore");
  const std::string why = Run();
  EXPECT_NE(why.find("backslash"), std::string::npos) << why;
  EXPECT_NE(why.find(explore), std::string::npos) << why;
  EXPECT_TRUE(launcher.starts.empty());
  for (const VariantProgress& p : progress)
    EXPECT_EQ(p.state, VariantState::Stopped);
}

} // namespace
} // namespace kelt::flow
