// The real program while it waits for a tool, under a private Xvfb on the
// demo installation: leaving ends it at once and leaves the tool running, a
// step cannot be started again while it waits, and a dialog opened from a
// dialog (Select Family inside Design Entry) appears.
#include "ProgramDriver.h"
#include "tests/support/XvfbServer.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kelt {
namespace {

using namespace test;

class ShellWaitE2E : public ProgramTest {
protected:
  // Leaves as the user does: the close box and Yes where a window manager
  // gives one, File, Exit otherwise.
  void Leave(const std::string& main) {
    const bool desktop = !TestDisplay()->WindowManager().empty();
    if (desktop) {
      Keys(main, "alt+F4");
      ASSERT_TRUE(WaitUntil([] { return !Windows("KELT Exit").empty(); }))
          << AllTitles();
      Keys(Windows("KELT Exit").front(), "Return");
    } else {
      Keys(main, "alt+f");
      Keys(main, "x");
    }
  }

  // The program has ended on its own, cleanly.
  static void ExpectEnded(QProcess& program) {
    ASSERT_TRUE(program.waitForFinished(10000))
        << "still running after leaving: " << AllTitles();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }
};

TEST_F(ShellWaitE2E, LeavingWhileTheDebuggerRunsEndsAtOnceAndItRunsOn) {
  QProcess program;
  Start(program);
  const std::string main = MainWindow();
  ASSERT_FALSE(main.empty());

  Click(main, FlowButtonCentre(FlowButton::Download));
  ASSERT_TRUE(standins.WaitFor(ToolReady("kdebug"))) << AllTitles();
  // Download again while KELT waits for the first debugger: nothing starts.
  Click(main, FlowButtonCentre(FlowButton::Download));
  Click(main, FlowButtonCentre(FlowButton::CorvatImplementation));

  Leave(main);
  ExpectEnded(program);
  const std::vector<StandinRun> runs = standins.Runs();
  ASSERT_EQ(RunsOf(runs, "kdebug").size(), 1u);
  EXPECT_TRUE(RunsOf(runs, "kdesk").empty());
  EXPECT_TRUE(ProcessRuns(RunsOf(runs, "kdebug")[0].pid))
      << "the debugger is a program of its own";
  standins.KillRunning();
}

TEST_F(ShellWaitE2E, LeavingDuringTheStartUpWaitForTheProjectManager) {
  // The current project has no SKETCHER.INI: start-up starts the project
  // manager and waits for it.
  ASSERT_EQ(std::remove((Project() + "/SKETCHER.INI").c_str()), 0);
  QProcess program;
  Start(program);
  ASSERT_TRUE(standins.WaitFor(ToolReady("planix"))) << AllTitles();
  const std::string main = MainWindow(false);
  ASSERT_FALSE(main.empty());

  Leave(main);
  ExpectEnded(program);
  const std::vector<StandinRun> runs = standins.Runs();
  ASSERT_EQ(RunsOf(runs, "planix").size(), 1u);
  EXPECT_TRUE(ProcessRuns(RunsOf(runs, "planix")[0].pid));
  standins.KillRunning();
}

TEST_F(ShellWaitE2E, SimulationOkWhileTheNetlisterRunsStartsNothingMore) {
  standins.Set("snl", "CLOSE_AFTER_SECONDS", "2");
  standins.Set("notepad", "CLOSE_AFTER_SECONDS", "2");
  QProcess program;
  Start(program);
  const std::string main = MainWindow();
  ASSERT_FALSE(main.empty());

  Click(main, FlowButtonCentre(FlowButton::FunctionalSimulation));
  ASSERT_TRUE(WaitUntil([] {
    return !Windows("Functional Simulation").empty();
  })) << AllTitles();
  const std::string dialog = Windows("Functional Simulation").front();
  Keys(dialog, "alt+o");
  ASSERT_TRUE(standins.WaitFor([](const std::vector<StandinRun>& runs) {
    return !RunsOf(runs, "snl").empty();
  })) << AllTitles();
  // OK and Cancel again while snl runs, and OK while its log is shown.
  Keys(dialog, "alt+o");
  Keys(dialog, "Return");
  Keys(dialog, "Escape");
  ASSERT_TRUE(standins.WaitFor(ToolReady("notepad"))) << AllTitles();
  Keys(dialog, "alt+o");
  ASSERT_TRUE(standins.WaitFor(ToolReady("simora"), 30s)) << AllTitles();

  const std::vector<StandinRun> runs = standins.Runs();
  EXPECT_EQ(RunsOf(runs, "snl").size(), 1u);
  EXPECT_EQ(RunsOf(runs, "notepad").size(), 1u);
  EXPECT_EQ(RunsOf(runs, "simora").size(), 1u);
  EXPECT_TRUE(Windows("Functional Simulation").empty()) << AllTitles();
  Leave(main);
  ExpectEnded(program);
  standins.KillRunning();
}

TEST_F(ShellWaitE2E, SelectFamilyInsideDesignEntryOpensTheFamilyDialog) {
  QProcess program;
  Start(program);
  const std::string main = MainWindow();
  ASSERT_FALSE(main.empty());

  Click(main, FlowButtonCentre(FlowButton::DesignEntry));
  ASSERT_TRUE(WaitUntil([] { return !Windows("Design Entry").empty(); }))
      << AllTitles();
  const std::string entry = Windows("Design Entry").front();
  Keys(entry, "alt+f");
  ASSERT_TRUE(WaitUntil([] { return !Windows("Select Family").empty(); }))
      << AllTitles();
  EXPECT_FALSE(Windows("Design Entry").empty()) << "opened over Design Entry";

  // Cancel both; the main window is usable again and leaves as usual.
  Keys(Windows("Select Family").front(), "Escape");
  ASSERT_TRUE(WaitUntil([] { return Windows("Select Family").empty(); }));
  Keys(entry, "Escape");
  ASSERT_TRUE(WaitUntil([] { return Windows("Design Entry").empty(); }))
      << AllTitles();
  Leave(main);
  ExpectEnded(program);
}

} // namespace
} // namespace kelt
