// Exploring end to end on a real Slurm cluster: one node with four CPUs and
// the licence qbuild:2, started for each test in its own directory by
// tests/support/slurm-cluster.sh (munged, slurmctld, slurmd) and stopped
// afterwards. A cluster that cannot start fails the test.
#include "ExploreChecks.h"
#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <sstream>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace kelt::test {
namespace {

// A command's standard output and whether it exited with 0.
std::pair<bool, std::string> Output(const std::string& command) {
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return {false, out};
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    out.append(buffer, n);
  return {::pclose(pipe) == 0, out};
}

class ExploreSlurmE2E : public ExploreFixture {
protected:
  void SetUp() override {
    ExploreFixture::SetUp();
    cluster = dir / "slurm";
    const auto [started, said] =
        Output(std::string("sh '") + KELT_SLURM_CLUSTER + "' start '" +
               cluster + "' 2>&1");
    ASSERT_TRUE(started) << "the test cluster did not start:\n" << said;
    m_ownCluster = true;
    const char* old = std::getenv("SLURM_CONF");
    m_oldConf = old ? std::optional<std::string>(old) : std::nullopt;
    kelt::test::SetEnvironment("SLURM_CONF", (cluster + "/slurm.conf").c_str());
  }
  void TearDown() override {
    if (m_ownCluster)
      Output(std::string("sh '") + KELT_SLURM_CLUSTER + "' stop '" + cluster +
             "' 2>&1");
    if (m_oldConf)
      kelt::test::SetEnvironment("SLURM_CONF", m_oldConf->c_str());
    else
      kelt::test::UnsetEnvironment("SLURM_CONF");
    ExploreFixture::TearDown();
  }
  // The jobs the cluster still knows (pending, running or completing).
  std::string Queue() const { return Output("squeue -h 2>&1").second; }

  std::string cluster;

private:
  bool m_ownCluster = false;
  std::optional<std::string> m_oldConf;
};

TEST_F(ExploreSlurmE2E, VariantsRunAsOneJobArrayWithinTheLicences) {
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "1");
  const Finished done =
      Run({"--explore", "--placement", "1-2", "--routing", "1-2", "--engine",
           "slurm", "--slots", "4", "--licenses", "qbuild:2"});
  ASSERT_EQ(done.status, 0) << done.err << done.out;
  EXPECT_NE(done.err.find("4 of 4 variants succeeded"), std::string::npos);
  // The scheduler holds the licence: two of the four at a time.
  const std::vector<Interval> runs = QbuildRuns(project);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(MostAtOnce(runs), 2);
  // Each task ran its own copy.
  std::set<std::string> copies;
  for (const StandinRun& run : RunsOf(standins->Runs(), "qbuild"))
    copies.insert(run.cwd);
  EXPECT_EQ(copies.size(), 4u);
  EXPECT_NE(ReadAll(project + "/explore/results.csv").find(",best\r\n"),
            std::string::npos);
  EXPECT_EQ(Queue(), "");
  EXPECT_NE(ReadAll(project + "/KELT.INI").find("engine=slurm\r\n"),
            std::string::npos);
}

// Slurm reads % in an output name as a pattern: a project whose path holds
// one runs as any other.
TEST_F(ExploreSlurmE2E, APercentInTheProjectsPathIsTakenAsItIs) {
  const std::string moved = dir / "p%j%a/demo";
  std::filesystem::create_directories(dir / "p%j%a");
  std::filesystem::copy(project, moved,
                        std::filesystem::copy_options::recursive);
  const Finished done = Run({"--explore", "--routing", "1-2", "--engine",
                             "slurm", "--project", moved});
  ASSERT_EQ(done.status, 0) << done.err << done.out;
  EXPECT_NE(done.err.find("2 of 2 variants succeeded"), std::string::npos)
      << done.err;
  for (const char* output : {"/explore/slurm-0.out", "/explore/slurm-1.out"})
    EXPECT_TRUE(std::filesystem::exists(moved + output)) << output;
  EXPECT_EQ(Queue(), "");
}

TEST_F(ExploreSlurmE2E, AFailedVariantHoldsNoOtherBack) {
  // One slot: a failing task must not leave the others pending.
  standins->Set("qbuild", "FAIL", "1");
  const Finished done = Run(
      {"--explore", "--routing", "1-3", "--engine", "slurm", "--slots", "1"});
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_EQ(RunsOf(standins->Runs(), "qbuild").size(), 3u);
  EXPECT_NE(done.err.find("no variant succeeded"), std::string::npos)
      << done.err;
  EXPECT_EQ(Queue(), "");
}

TEST_F(ExploreSlurmE2E, InterruptCancelsTheArray) {
  ImplementOnce();
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "60");
  const auto before = ProjectFiles(project);
  ProgramRun& kelt = Start({"--explore", "--routing", "1-4", "--engine",
                            "slurm", "--licenses", "qbuild:2"});
  ASSERT_TRUE(standins->WaitFor(
      [](const std::vector<StandinRun>& runs) {
        return RunsOf(runs, "qbuild").size() >=
               3; // the first implementation too
      },
      std::chrono::seconds(60)))
      << kelt.Err();
  kelt.Signal(SIGINT);
  const Finished done = Wait(kelt);
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_NE(done.err.find("the exploration was stopped"), std::string::npos)
      << done.err;
  EXPECT_EQ(Queue(), "");
  EXPECT_EQ(ProcessesIn(project + "/explore"), std::vector<std::string>{});
  for (const StandinRun& run : RunsOf(standins->Runs(), "qbuild"))
    EXPECT_FALSE(ProcessRuns(run.pid)) << run.pid;
  EXPECT_EQ(ProjectFiles(project), before);
}

// KELT killed while its array runs leaves the array on record in explore/;
// the next exploration cancels it before it copies anything, so no task of
// the old array runs in the new copies, and the old one's work ends.
TEST_F(ExploreSlurmE2E, AnArrayLeftByAKilledKeltIsCancelledByTheNext) {
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "60");
  ProgramRun& kelt = Start(
      {"--explore", "--routing", "1-3", "--engine", "slurm", "--slots", "1"});
  ASSERT_TRUE(standins->WaitFor(
      [](const std::vector<StandinRun>& runs) {
        return RunsOf(runs, "qbuild").size() >= 1;
      },
      std::chrono::seconds(60)))
      << kelt.Err();
  kelt.Signal(SIGKILL);
  Wait(kelt);
  const std::string record = ReadAll(project + "/explore/slurm.job");
  ASSERT_NE(record.find("job="), std::string::npos) << record;
  ASSERT_NE(Queue(), "");
  const std::vector<StandinRun> old = RunsOf(standins->Runs(), "qbuild");
  ASSERT_EQ(old.size(), 1u);

  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "1");
  const Finished done = Run(
      {"--explore", "--routing", "1-2", "--engine", "slurm", "--slots", "4"});
  ASSERT_EQ(done.status, 0) << done.err << done.out;
  EXPECT_NE(done.err.find("2 of 2 variants succeeded"), std::string::npos)
      << done.err;
  EXPECT_EQ(Queue(), "");
  EXPECT_FALSE(std::filesystem::exists(project + "/explore/slurm.job"));
  // The old task was ended, its pending ones never ran: beside it, only
  // the two variants of the new exploration ran, once each in their copies.
  EXPECT_FALSE(ProcessRuns(old[0].pid)) << old[0].pid;
  const std::vector<StandinRun> runs = RunsOf(standins->Runs(), "qbuild");
  EXPECT_EQ(runs.size(), 3u);
  EXPECT_EQ(QbuildRuns(project).size(), 2u);
  for (const char* copy : {"/explore/1", "/explore/2"}) {
    const std::string status = ReadAll(project + copy + "/variant.status");
    EXPECT_NE(status.find("status=0\r\n"), std::string::npos) << status;
    EXPECT_EQ(std::count_if(runs.begin(), runs.end(),
                            [&](const StandinRun& r) {
                              return r.cwd == project + copy &&
                                     r.pid != old[0].pid;
                            }),
              1)
        << copy;
  }
}

// A controller that stops answering while the array runs: stopping says
// the job may still run and keeps its record; once the controller is back,
// the next exploration cancels the job before it copies anything.
TEST_F(ExploreSlurmE2E, WhatASilentClusterKeptRunningIsCancelledWhenItAnswers) {
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "60");
  ProgramRun& kelt = Start(
      {"--explore", "--routing", "1-2", "--engine", "slurm", "--slots", "1"});
  ASSERT_TRUE(standins->WaitFor(
      [](const std::vector<StandinRun>& runs) {
        return RunsOf(runs, "qbuild").size() >= 1;
      },
      std::chrono::seconds(60)))
      << kelt.Err();
  const std::string controller = ReadAll(cluster + "/slurmctld.pid");
  ASSERT_FALSE(controller.empty());
  ASSERT_EQ(::kill(std::stoi(controller), SIGKILL), 0);
  kelt.Signal(SIGINT);
  const Finished done = Wait(kelt);
  EXPECT_EQ(done.status, 1) << done.err;
  const std::string record = ReadAll(project + "/explore/slurm.job");
  const std::size_t at = record.find("job=");
  ASSERT_NE(at, std::string::npos) << record;
  const std::string job = record.substr(at + 4, record.find('\r', at) - at - 4);
  EXPECT_NE(done.err.find("the cluster did not answer: job " + job +
                          " may still run; KELT cancels it at the next "
                          "exploration"),
            std::string::npos)
      << done.err;
  EXPECT_NE(record.find("cluster=" + cluster + "/slurm.conf\r\n"),
            std::string::npos)
      << record;
  const std::vector<StandinRun> old = RunsOf(standins->Runs(), "qbuild");
  ASSERT_EQ(old.size(), 1u);

  // The controller comes back with the jobs it had saved.
  const auto [restarted, said] =
      Output("slurmctld -f '" + cluster + "/slurm.conf' -i 2>&1");
  ASSERT_TRUE(restarted) << said;
  ASSERT_TRUE(WaitUntil([] { return Output("squeue -h 2>/dev/null").first; },
                        std::chrono::seconds(30)));
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "1");
  const Finished next = Run(
      {"--explore", "--routing", "1-2", "--engine", "slurm", "--slots", "4"});
  ASSERT_EQ(next.status, 0) << next.err << next.out;
  EXPECT_NE(next.err.find("2 of 2 variants succeeded"), std::string::npos)
      << next.err;
  EXPECT_EQ(Queue(), "");
  EXPECT_FALSE(ProcessRuns(old[0].pid)) << old[0].pid;
  EXPECT_EQ(RunsOf(standins->Runs(), "qbuild").size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(project + "/explore/slurm.job"));
}

// The cluster refuses in lines of its own: each is a line of KELT's, none
// is run together with an escaped line break.
TEST_F(ExploreSlurmE2E, ARefusalKeepsTheClustersLines) {
  ImplementOnce();
  const Finished done = Run({"--explore", "--routing", "1-2", "--engine",
                             "slurm", "--partition", "nosuch"});
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_NE(done.err.find("\nkelt: sbatch: error: "), std::string::npos)
      << done.err;
  EXPECT_EQ(done.err.find("\\x0a"), std::string::npos) << done.err;
  std::istringstream lines(done.err);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line.rfind("kelt: ", 0), 0u) << line;
}

TEST_F(ExploreSlurmE2E, AnUnreachableClusterIsNamed) {
  ImplementOnce();
  // The same cluster's settings with a controller port nobody listens on.
  std::string conf = ReadAll(cluster + "/slurm.conf");
  const std::size_t at = conf.find("SlurmctldPort=");
  ASSERT_NE(at, std::string::npos);
  conf.replace(at, conf.find('\n', at) - at, "SlurmctldPort=9");
  conf += "MessageTimeout=2\n";
  std::ofstream(dir / "dead.conf") << conf;
  kelt::test::SetEnvironment("SLURM_CONF", (dir / "dead.conf").c_str());
  const auto before = ProjectFiles(project);
  const Finished done =
      Run({"--explore", "--routing", "1-2", "--engine", "slurm"});
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_NE(done.err.find("the command 'sbatch "), std::string::npos)
      << done.err;
  EXPECT_NE(done.err.find("failed"), std::string::npos) << done.err;
  EXPECT_EQ(RunsOf(standins->Runs(), "qbuild").size(), 1u); // ImplementOnce
  EXPECT_EQ(ProjectFiles(project), before);
}

} // namespace
} // namespace kelt::test
