// The demo walked as a new user walks it, in the real program under a
// private Xvfb: Design Entry, Functional Simulation, the implementation
// through the Tools menu, then Timing Simulation, which finds the timing
// data and the translation the vendor chain left and starts the simulator
// on them without a question.
#include "ProgramDriver.h"

#include "record/RunRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kelt {
namespace {

using namespace test;

// The tools that ran, in order, for failure messages.
std::string Journal(const std::vector<StandinRun>& runs) {
  std::string text;
  for (const StandinRun& run : runs) {
    text += run.tool;
    for (const std::string& arg : run.args)
      text += " " + arg;
    text += run.ended ? " (ended)\n" : "\n";
  }
  return text;
}

class DemoFlowE2E : public ProgramTest {
protected:
  // Waits for the window of that title and gives its id.
  std::string Dialog(const std::string& title,
                     std::chrono::milliseconds timeout = 20s) {
    const std::string found = WaitForWindow(title, timeout);
    EXPECT_FALSE(found.empty())
        << title << " did not open; windows: " << AllTitles();
    return found;
  }

  // How many runs of the program the run record holds as ended: a run's
  // row is written when it starts and completed once KELT has seen it end.
  std::size_t Recorded(const std::string& tool) {
    flow::RunRecord record;
    if (!record.Open(Project() + "/" + flow::kRunRecordFileName))
      return 0;
    std::size_t count = 0;
    for (const flow::RunRow& run : record.Runs(std::nullopt, "", 100))
      count += run.command.rfind(tool, 0) == 0 && !run.inProgress ? 1 : 0;
    return count;
  }

  ProgramRun* program = nullptr;
};

TEST_F(DemoFlowE2E, FromDesignEntryToTimingSimulationWithTimingData) {
  // "{ENTER}SCH COUNTER.1{ENTER}", then the editor closes; every shown
  // log closes by itself. The simulator stays until the test closes it.
  standins.Set("scriba", "CLOSE_AFTER_KEYS", "15");
  standins.Set("notepad", "CLOSE_AFTER_SECONDS", "0.5");
  program = &Start();
  const std::string main = MainWindow();
  ASSERT_FALSE(main.empty());

  Click(main, FlowButtonCentre(FlowButton::DesignEntry));
  const std::string entry = Dialog("Design Entry");
  ASSERT_FALSE(entry.empty());
  Keys(entry, "alt+o");
  // Each step is over once KELT has recorded the end of its last program;
  // only then does the next button start anything.
  ASSERT_TRUE(WaitUntil([this] { return Recorded("scriba") == 1; }))
      << Journal(standins.Runs()) << AllTitles();

  Click(main, FlowButtonCentre(FlowButton::FunctionalSimulation));
  const std::string functional = Dialog("Functional Simulation");
  ASSERT_FALSE(functional.empty());
  Keys(functional, "alt+o");
  // KELT is done with the simulator once it has typed its script, which
  // the run record then holds; the user closes it.
  ASSERT_TRUE(WaitUntil([this] { return Recorded("simora") == 1; }, 60s))
      << Journal(standins.Runs()) << AllTitles();
  ASSERT_TRUE(WaitUntil([] {
    return Windows("Functional Simulation").empty();
  })) << AllTitles();
  EXPECT_EQ(standins.KillRunning(), 1);
  ASSERT_TRUE(WaitUntil([] { return Windows("simora").empty(); }))
      << AllTitles();

  // Tools, Implementation... in one go: activating the window again
  // between the two keys would close the menu.
  Keys(main, "alt+t i");
  const std::string implementation = Dialog("Corvat Implementation [COUNTER]");
  ASSERT_FALSE(implementation.empty());
  // The first part, its first package and speed, as a new user picks one.
  Keys(implementation, "Down");
  Keys(implementation, "alt+o");
  // The build, then its report in Notepad (the netlister's log was the
  // first).
  ASSERT_TRUE(WaitUntil([this] { return Recorded("notepad") == 2; }, 60s))
      << Journal(standins.Runs()) << AllTitles();
  ASSERT_TRUE(WaitUntil([] {
    return Windows("Corvat Implementation [COUNTER]").empty();
  })) << AllTitles();
  // What the vendor chain leaves for timing simulation.
  EXPECT_TRUE(std::filesystem::exists(Project() + "/qdlba.qdl"));
  EXPECT_TRUE(std::filesystem::exists(Project() + "/COUNTER.QZB"));

  Click(main, FlowButtonCentre(FlowButton::TimingSimulation));
  const std::string timing = Dialog("Timing Simulation");
  ASSERT_FALSE(timing.empty());
  Keys(timing, "alt+o");
  // No "Timing Data Not Found" or "Not Up To Date" box stops it: the
  // timing network is made and the simulator runs a second time.
  ASSERT_TRUE(WaitUntil([this] { return Recorded("simora") == 2; }, 60s))
      << Journal(standins.Runs()) << AllTitles();
  EXPECT_TRUE(Windows("Timing Data Not Found").empty()) << AllTitles();
  EXPECT_TRUE(Windows("Timing Data Not Up To Date").empty()) << AllTitles();
  EXPECT_EQ(standins.KillRunning(), 1);

  const std::vector<StandinRun> runs = standins.Runs();
  const auto batch = RunsOf(runs, "runTsim.bat");
  ASSERT_EQ(batch.size(), 1u) << Journal(runs);
  EXPECT_EQ(batch[0].args, std::vector<std::string>{"COUNTER"});
  const auto simora = RunsOf(runs, "simora");
  ASSERT_EQ(simora.size(), 2u) << Journal(runs);
  EXPECT_LT(batch[0].endNs, simora[1].startNs);

  Keys(main, "alt+f");
  Keys(main, "x");
  ASSERT_TRUE(program->WaitEnded(20s)) << AllTitles();
  EXPECT_EQ(program->ExitCode(), 0);
}

} // namespace
} // namespace kelt
