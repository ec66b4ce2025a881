// Tools, Bring Up to Date in the real program under a private Xvfb: the plan
// dialog, Run, the steps' tools started in order in the window's own
// process, the summary in the update's log, and a second update that starts
// nothing; Cancel starts nothing either.
#include "ProgramDriver.h"

#include "tests/support/Environment.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kelt {
namespace {

using namespace test;

class UpdateWindowE2E : public ProgramTest {
protected:
  void SetUp() override {
    // Which steps' tools run again is what these tests follow: the result
    // cache, which would restore a step instead, is off.
    SetEnvironment("KELT_CACHE", "off");
    ProgramTest::SetUp();
  }
};

TEST_F(UpdateWindowE2E, RunsThePlanThenFindsEverythingUpToDate) {
  const std::string project = Project();
  // The demo's suite has the timing batch, and the stand-in vendor chain
  // leaves the timing data the timing network is made from.
  ProgramRun& program = Start();
  const std::string main = MainWindow();

  Keys(main, "ctrl+u");
  ASSERT_TRUE(WaitUntil([] { return !Windows("Bring Up to Date").empty(); }))
      << AllTitles();
  Screenshot(Windows("Bring Up to Date").front(), "update-plan");
  // Run is the default button while something is out of date.
  Keys(Windows("Bring Up to Date").front(), "Return");
  ASSERT_TRUE(standins.WaitFor(ToolEnded("runTsim.bat"), 60s)) << AllTitles();
  const std::string log = project + "/update.log";
  ASSERT_TRUE(WaitUntil([&] {
    return ReadBytes(log).find("kelt: 3 steps run, 0 up to date, 0 failed") !=
           std::string::npos;
  })) << ReadBytes(log);
  const std::vector<StandinRun> first = standins.Runs();
  EXPECT_EQ(RunsOf(first, "snl").size(), 1u);
  EXPECT_EQ(RunsOf(first, "qbuild").size(), 1u);
  // The update started no window program.
  EXPECT_TRUE(RunsOf(first, "simora").empty());

  // Everything is up to date now: the plan skips every step, and Run (not
  // the default any more) starts no tool.
  ASSERT_TRUE(WaitUntil([] { return Windows("Bring Up to Date").empty(); }));
  Keys(main, "ctrl+u");
  ASSERT_TRUE(WaitUntil([] { return !Windows("Bring Up to Date").empty(); }))
      << AllTitles();
  Keys(Windows("Bring Up to Date").front(), "alt+r");
  ASSERT_TRUE(WaitUntil([&] {
    return ReadBytes(log).find("kelt: 0 steps run, 3 up to date, 0 failed") !=
           std::string::npos;
  })) << ReadBytes(log);

  // Cancel: nothing runs, the log stays.
  std::ofstream(project + "/SCH/COUNTER.1", std::ios::app) << "edit\r\n";
  ASSERT_TRUE(WaitUntil([] { return Windows("Bring Up to Date").empty(); }));
  Keys(main, "ctrl+u");
  ASSERT_TRUE(WaitUntil([] { return !Windows("Bring Up to Date").empty(); }))
      << AllTitles();
  Keys(Windows("Bring Up to Date").front(), "Escape");
  ASSERT_TRUE(WaitUntil([] { return Windows("Bring Up to Date").empty(); }));
  EXPECT_EQ(standins.Runs().size(), first.size());

  Keys(main, "alt+f");
  Keys(main, "x");
  ASSERT_TRUE(program.WaitEnded(20s)) << AllTitles();
  EXPECT_EQ(program.ExitCode(), 0);
}

TEST_F(UpdateWindowE2E, StopEndsTheUpdateWithNothingAfterTheStoppedStep) {
  // The netlister hangs, ignoring the terminate signal.
  standins.Set("snl", "STUBBORN", "0");
  ProgramRun& program = Start();
  const std::string main = MainWindow();
  Keys(main, "ctrl+u");
  ASSERT_TRUE(WaitUntil([] { return !Windows("Bring Up to Date").empty(); }))
      << AllTitles();
  Keys(Windows("Bring Up to Date").front(), "Return");
  ASSERT_TRUE(standins.WaitFor([](const std::vector<StandinRun>& runs) {
    for (const StandinRun& run : runs)
      if (run.stubborn)
        return true;
    return false;
  })) << AllTitles();
  ASSERT_TRUE(WaitUntil([] { return Windows("Bring Up to Date").empty(); }));
  // Tools, Stop Tool.
  Keys(main, "alt+t");
  Keys(main, "t");
  const std::vector<StandinRun> started = standins.Runs();
  ASSERT_TRUE(WaitUntil([&] {
    for (const StandinRun& run : started)
      if (ProcessRuns(run.pid))
        return false;
    return true;
  })) << "the stopped netlister is gone";
  // The update is over once its log has the summary; the main window then
  // takes the next one.
  ASSERT_TRUE(WaitUntil([&] {
    return ReadBytes(Project() + "/update.log").find(" failed, ") !=
           std::string::npos;
  })) << ReadBytes(Project() + "/update.log");
  const std::string said = ReadBytes(Project() + "/update.log");
  EXPECT_NE(said.find("kelt: funcsim: was stopped\r\n"), std::string::npos)
      << said;
  EXPECT_NE(said.find("kelt: implement: blocked: Functional Simulation was "
                      "stopped\r\n"),
            std::string::npos)
      << said;
  Keys(main, "ctrl+u");
  ASSERT_TRUE(WaitUntil([] { return !Windows("Bring Up to Date").empty(); }))
      << AllTitles();
  Keys(Windows("Bring Up to Date").front(), "Escape");
  ASSERT_TRUE(WaitUntil([] { return Windows("Bring Up to Date").empty(); }));
  const std::vector<StandinRun> runs = standins.Runs();
  EXPECT_TRUE(RunsOf(runs, "qbuild").empty()) << "nothing after the stop";
  const std::string log = ReadBytes(Project() + "/update.log");
  EXPECT_EQ(log.find("kelt: implement: running"), std::string::npos) << log;

  Keys(main, "alt+f");
  Keys(main, "x");
  ASSERT_TRUE(program.WaitEnded(20s)) << AllTitles();
}

} // namespace
} // namespace kelt
