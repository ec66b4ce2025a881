// The local engine on the real launcher, with the stand-in make tool as the
// variants' work: Stop ends every variant and everything it started, tools
// that ignore the terminate signal and daemons that left the variant's
// session included, and leaves no process of the exploration behind, not
// even one waiting to be reaped. What a variant that ended left running
// goes with it.
#include "explore/engine/LocalEngine.h"
#include "explore/Exploration.h"

#include "platform/ProcessLauncher.h"
#include "platform/ProcessTree.h"

#include "tests/support/Shell.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace kelt::flow {
namespace {

using test::RunsOf;
using test::StandinRun;
using test::TempDir;

class LocalEngineTest : public ::testing::Test {
protected:
  void SetUp() override { SetLauncherPort(&launcher); }
  void TearDown() override { SetLauncherPort(nullptr); }

  // Copies 1..count, each with the script.
  void Variants(int count, const std::string& script) {
    for (int i = 1; i <= count; ++i) {
      const std::string copy = dir.MakeDir("explore/" + std::to_string(i));
      jobs.push_back(
          {i,
           copy,
           dir.Write("explore/" + std::to_string(i) + "/variant.bat", script),
           {}});
    }
  }

  // Nothing the exploration started runs, and nothing waits to be reaped.
  void NothingLeft() const {
    for (const StandinRun& run : standins.Runs())
      EXPECT_FALSE(test::ProcessRuns(run.pid))
          << run.tool << (run.forkedChild ? " child " : " ") << run.pid;
    const std::int64_t self = ::getpid();
    for (const ProcessEntry& p : ProcessTable())
      EXPECT_NE(p.parent, self)
          << p.name << " " << p.pid << " (" << p.state << ")";
  }

  TempDir dir;
  test::StandinEnvironment standins{dir.Path()};
  ProcessLauncher launcher;
  std::vector<VariantJob> jobs;
  std::vector<VariantProgress> progress;
};

struct StopCase {
  const char* name;
  const char* script;
  std::vector<std::pair<std::string, std::string>> qbuild; // settings
  bool daemons; // the tool leaves a child outside the session
};

void PrintTo(const StopCase& row, std::ostream* out) {
  *out << row.name;
}

class LocalEngineStop : public LocalEngineTest,
                        public ::testing::WithParamInterface<StopCase> {};

TEST_P(LocalEngineStop, EndsEveryVariantAndAllItStarted) {
  for (const auto& [setting, value] : GetParam().qbuild)
    standins.Set("qbuild", setting, value);
  Variants(2, GetParam().script);
  const bool daemons = GetParam().daemons;
  // Every tool is up (with its daemon) before Stop.
  const auto up = [daemons](const std::vector<StandinRun>& runs) {
    const auto qbuilds = RunsOf(runs, "qbuild");
    const auto tools =
        std::count_if(qbuilds.begin(), qbuilds.end(),
                      [](const auto& r) { return !r.forkedChild; });
    const auto children = static_cast<long>(qbuilds.size()) - tools;
    const auto stubborn =
        std::count_if(qbuilds.begin(), qbuilds.end(),
                      [](const auto& r) { return r.stubborn; });
    return daemons ? stubborn == 2 && children == 2 : tools == 2;
  };
  const auto engine = MakeLocalEngine(2);
  bool stopped = false;
  const std::string problem = engine->Run(jobs, progress, [&] {
    const auto running =
        std::count_if(progress.begin(), progress.end(), [](const auto& p) {
          return p.state == VariantState::Running;
        });
    if (stopped || running < 2)
      return;
    stopped = true;
    EXPECT_TRUE(standins.WaitFor(up))
        << test::ReadBytes(standins.JournalPath());
    engine->Stop();
  });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(problem, "");
  for (const VariantProgress& p : progress)
    EXPECT_EQ(p.state, VariantState::Stopped);
  NothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LocalEngineStop,
    ::testing::Values(StopCase{"ToolsThatEndAtTheTerminateSignal",
                               "qbuild\n",
                               {{"CLOSE_AFTER_SECONDS", "60"}},
                               false},
                      StopCase{"StubbornToolsAndTheDaemonsTheyLeft",
                               "exec qbuild\n",
                               {{"STUBBORN", "1"}, {"LEAVE_SESSION", "1"}},
                               true},
                      StopCase{"StubbornToolsUnderTheScript",
                               "qbuild\n",
                               {{"STUBBORN", "1"}, {"LEAVE_SESSION", "1"}},
                               true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LocalEngineTest, WhatAnEndedVariantLeftRunningGoesWithIt) {
  standins.Set("qbuild", "STUBBORN", "1");
  standins.Set("qbuild", "LEAVE_SESSION", "1");
  // The variant ends once its tool and the tool's daemon are up, leaving
  // both behind.
  Variants(1,
           "cd \"$(dirname \"$0\")\"\n"
           "qbuild &\n"
           "until grep -q stubborn \"$KELT_STANDIN_JOURNAL\" 2>/dev/null; do\n"
           "  sleep 0.05\n"
           "done\n"
           "printf '[variant]\\r\\nstatus=0\\r\\n' > variant.status\n");
  const auto engine = MakeLocalEngine(1);
  EXPECT_EQ(engine->Run(jobs, progress, [] {}), "");
  EXPECT_EQ(progress.at(0).state, VariantState::Succeeded) << progress[0].note;
  const auto qbuilds = RunsOf(standins.Runs(), "qbuild");
  ASSERT_EQ(qbuilds.size(), 2u); // the tool and its daemon
  NothingLeft();
}

// The variant script a copy holds runs for its own exploration only: a
// task of an earlier array (which names its own token) runs nothing there,
// and the status a run leaves names the token it ran for.
struct TokenCase {
  const char* name;
  const char* given; // the script's argument
  bool runs;
};

class VariantScriptToken : public ::testing::TestWithParam<TokenCase> {};

TEST_P(VariantScriptToken, RunsOnlyForItsOwnExploration) {
  const TokenCase& c = GetParam();
  TempDir dir;
  const std::string copy = dir.MakeDir("explore/1");
  // The implementation's stand-in: it marks the copy it ran in.
  const std::string kelt =
      dir.Write("kelt", "#!/bin/sh\nprintf ran > \"$4/ran\"\n");
  std::filesystem::permissions(kelt, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  const std::string script =
      dir.Write("explore/1/variant.bat",
                VariantScriptText(kelt, copy, "", "1767562806-0badcafe"));
  int status = -1;
  test::RunShell("/bin/sh " + test::ShellQuote(script) + " " +
                     test::ShellQuote(c.given) + " 2>/dev/null",
                 &status);
  EXPECT_EQ(std::filesystem::exists(copy + "/ran"), c.runs);
  VariantProgress own;
  EXPECT_EQ(ReadVariantStatus(copy, own, "1767562806-0badcafe"), c.runs);
  VariantProgress other;
  EXPECT_FALSE(ReadVariantStatus(copy, other, "1700000000-00000000"));
  if (c.runs) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(own.state, VariantState::Succeeded);
  } else {
    EXPECT_NE(status, 0);
    EXPECT_FALSE(std::filesystem::exists(copy + "/variant.status"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariantScriptToken,
    ::testing::Values(TokenCase{"Own", "1767562806-0badcafe", true},
                      TokenCase{"StartedHere", "", true},
                      TokenCase{"AnotherExploration", "1700000000-00000000",
                                false}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt::flow
