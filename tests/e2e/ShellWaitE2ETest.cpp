// The real program while it waits for a tool, under a private Xvfb on the
// demo installation: leaving ends it at once and leaves the tool running, a
// step cannot be started again while it waits, a dialog opened from a
// dialog (Select Family inside Design Entry) appears, and help opened from
// a dialog can be used beside it.
#include "ProgramDriver.h"
#include "record/RunRecord.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace kelt {
namespace {

using namespace test;

class ShellWaitE2E : public ProgramTest {
protected:
  // Starts the program and waits for its idle main window; the window's id.
  std::string StartToIdle() {
    program = &Start();
    return MainWindow();
  }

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

  // Clicks Design Entry and waits for its dialog; the dialog's id.
  static std::string OpenDesignEntry(const std::string& main) {
    Click(main, FlowButtonCentre(FlowButton::DesignEntry));
    const bool shown =
        WaitUntil([] { return !Windows("Design Entry").empty(); });
    EXPECT_TRUE(shown) << AllTitles();
    return shown ? Windows("Design Entry").front() : std::string();
  }

  // The program has ended on its own, cleanly.
  void ExpectEnded() {
    ASSERT_TRUE(program->WaitEnded(10s))
        << "still running after leaving: " << AllTitles();
    EXPECT_TRUE(program->Exited());
    EXPECT_EQ(program->ExitCode(), 0);
  }

  ProgramRun* program = nullptr;
};

TEST_F(ShellWaitE2E, LeavingWhileTheDebuggerRunsEndsAtOnceAndItRunsOn) {
  const std::string main = StartToIdle();
  ASSERT_FALSE(main.empty());

  Click(main, FlowButtonCentre(FlowButton::Download));
  ASSERT_TRUE(standins.WaitFor(ToolReady("kdebug"))) << AllTitles();
  // Download again while KELT waits for the first debugger: nothing starts.
  Click(main, FlowButtonCentre(FlowButton::Download));
  Click(main, FlowButtonCentre(FlowButton::CorvatImplementation));

  Leave(main);
  ExpectEnded();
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
  program = &Start();
  ASSERT_TRUE(standins.WaitFor(ToolReady("planix"))) << AllTitles();
  const std::string main = MainWindow(false);
  ASSERT_FALSE(main.empty());
  EXPECT_FALSE(SaidReady()) << "start-up is not over while it waits";

  Leave(main);
  ExpectEnded();
  const std::vector<StandinRun> runs = standins.Runs();
  ASSERT_EQ(RunsOf(runs, "planix").size(), 1u);
  EXPECT_TRUE(ProcessRuns(RunsOf(runs, "planix")[0].pid));
  standins.KillRunning();
}

TEST_F(ShellWaitE2E, SimulationOkWhileTheNetlisterRunsStartsNothingMore) {
  standins.Set("snl", "CLOSE_AFTER_SECONDS", "2");
  standins.Set("notepad", "CLOSE_AFTER_SECONDS", "2");
  const std::string main = StartToIdle();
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
  ExpectEnded();
  standins.KillRunning();
}

// A hang-up (the session ends) or a terminate request (shutdown) while the
// netlister runs: KELT stops it and all it started as Stop does, records
// the run as stopped and ends without asking, with status 1.
TEST_F(ShellWaitE2E, HangUpAndTerminateStopTheToolAndEndWithoutAsking) {
  // Each round stops a netlister it starts: the result cache, which would
  // restore the netlist an earlier test of this process made, is off.
  environment.emplace_back("KELT_CACHE", "off");
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal == SIGHUP ? "hang-up" : "terminate");
    standins.KillRunning();
    std::filesystem::remove(Project() + "/" + flow::kRunRecordFileName);
    standins.Set("snl", "STUBBORN", "2");
    // This round's runs come after those of the round before.
    const std::size_t earlier = standins.Runs().size();
    ProgramRun& kelt = Start();
    const std::string main = MainWindow();
    ASSERT_FALSE(main.empty());
    Click(main, FlowButtonCentre(FlowButton::FunctionalSimulation));
    ASSERT_TRUE(WaitUntil([] {
      return !Windows("Functional Simulation").empty();
    })) << AllTitles();
    Keys(Windows("Functional Simulation").front(), "alt+o");
    ASSERT_TRUE(standins.WaitFor([earlier](
                                     const std::vector<StandinRun>& runs) {
      int children = 0;
      bool parent = false;
      for (std::size_t i = earlier; i < runs.size(); ++i) {
        const StandinRun& run = runs[i];
        children += run.forkedChild ? 1 : 0;
        parent = parent || run.stubborn;
      }
      return parent && children == 2;
    })) << AllTitles();
    const std::size_t before = standins.Runs().size();
    kelt.Signal(signal);
    ASSERT_TRUE(kelt.WaitEnded(20s)) << AllTitles();
    EXPECT_TRUE(kelt.Exited());
    EXPECT_EQ(kelt.ExitCode(), 1);
    const std::vector<StandinRun> runs = standins.Runs();
    for (const StandinRun& run : runs)
      EXPECT_FALSE(ProcessRuns(run.pid)) << run.tool << " " << run.pid;
    // Nothing started after the stop (no log shown, no simulator).
    EXPECT_EQ(runs.size(), before);
    EXPECT_FALSE(std::filesystem::exists(Project() + "/exebat.bat"));
    flow::RunRecord record;
    ASSERT_TRUE(record.Open(Project() + "/" + flow::kRunRecordFileName));
    const std::vector<flow::RunRow> rows = record.Runs(std::nullopt, "", 10);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().command, "snl COUNTER.1 > snl.log");
    EXPECT_EQ(flow::RunResultText(rows.front()), "stopped");
  }
}

// OK in Design Entry while its project manager runs used to close the
// dialog under the wait and leave the main window disabled.
TEST_F(ShellWaitE2E, DesignEntryOkWhileTheProjectManagerRunsDoesNothing) {
  const std::string main = StartToIdle();
  ASSERT_FALSE(main.empty());

  const std::string entry = OpenDesignEntry(main);
  ASSERT_FALSE(entry.empty());
  Keys(entry, "alt+p");
  ASSERT_TRUE(standins.WaitFor(ToolReady("planix"))) << AllTitles();
  Keys(entry, "alt+o");
  Keys(entry, "Escape");
  Click(main, FlowButtonCentre(FlowButton::Download));
  EXPECT_FALSE(Windows("Design Entry").empty()) << "the dialog waits";

  // The project manager closes: once KELT has seen it go, the dialog and
  // then the main window work again.
  EXPECT_EQ(standins.KillRunning(), 1);
  ASSERT_TRUE(WaitUntil([&entry] {
    Keys(entry, "Escape");
    return Windows("Design Entry").empty();
  })) << AllTitles();
  const std::string again = OpenDesignEntry(main);
  ASSERT_FALSE(again.empty()) << "the main window is usable again";
  Keys(again, "Escape");
  ASSERT_TRUE(WaitUntil([] { return Windows("Design Entry").empty(); }));
  const std::vector<StandinRun> runs = standins.Runs();
  EXPECT_EQ(RunsOf(runs, "planix").size(), 1u);
  EXPECT_TRUE(RunsOf(runs, "kdebug").empty());
  Leave(main);
  ExpectEnded();
}

TEST_F(ShellWaitE2E, SelectFamilyInsideDesignEntryOpensTheFamilyDialog) {
  const std::string main = StartToIdle();
  ASSERT_FALSE(main.empty());

  const std::string entry = OpenDesignEntry(main);
  ASSERT_FALSE(entry.empty());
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
  ExpectEnded();
}

// Help from a dialog opens beside it and takes keys while the dialog stays
// open: Escape closes the help, then the dialog.
TEST_F(ShellWaitE2E, HelpFromADialogTakesKeysBesideIt) {
  const std::string main = StartToIdle();
  ASSERT_FALSE(main.empty());
  const std::string entry = OpenDesignEntry(main);
  ASSERT_FALSE(entry.empty());
  Keys(entry, "alt+h");
  ASSERT_TRUE(WaitUntil([] { return !Windows("Corvat Quillon Help").empty(); }))
      << AllTitles();
  Keys(Windows("Corvat Quillon Help").front(), "Escape");
  ASSERT_TRUE(WaitUntil([] { return Windows("Corvat Quillon Help").empty(); }))
      << AllTitles();
  EXPECT_FALSE(Windows("Design Entry").empty()) << "the dialog stays";
  Keys(entry, "Escape");
  ASSERT_TRUE(WaitUntil([] { return Windows("Design Entry").empty(); }));
  Leave(main);
  ExpectEnded();
}

// The family becomes known during the start-up checks, after the main
// window is shown: a QF1700 project has no download.
TEST_F(ShellWaitE2E, Qf1700ProjectHasNoDownloadOnceStartUpKnowsTheFamily) {
  for (const char* name : {"SKETCHER.INI", "KELT.INI"}) {
    const std::string path = Project() + "/" + name;
    std::string text = ReadBytes(path);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"qf1400", "qf1700"},
          {"QF1400", "QF1700"}}) {
      for (std::size_t at = text.find(from); at != std::string::npos;
           at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    }
    ASSERT_TRUE(
        dir.Write("demo/projects/demo/" + std::string(name), text).size() > 0);
  }
  const std::string main = StartToIdle();
  ASSERT_FALSE(main.empty());
  Click(main, FlowButtonCentre(FlowButton::Download));
  // The implementation button still works; by the time its tool has
  // started, a download would have started before it.
  Click(main, FlowButtonCentre(FlowButton::CorvatImplementation));
  ASSERT_TRUE(standins.WaitFor(ToolReady("kdesk"))) << AllTitles();
  EXPECT_TRUE(RunsOf(standins.Runs(), "kdebug").empty());
  Leave(main);
  ExpectEnded();
  standins.KillRunning();
}

} // namespace
} // namespace kelt
