// The timing run: timing data and translation stamps, the functional
// precondition, and the simprep, runTsim.bat and snl routes.
#include "SimulationFixture.h"

#include "core/Environment.h"
#include "project/ProjectStatus.h"
#include "simulate/FSIM01M.h"
#include "simulate/SimulationOptions.h"
#include "simulate/SimulatorScript.h"
#include "simulate/TimingRun.h"
#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kelt {
namespace {

using test::SimulationProject;
using Lines = std::vector<std::string>;

// Sets a file's modification time the way a user would, with touch -d.
void Touch(const std::string& path, const std::string& when) {
  // The stamp holds a blank between date and time, so both values stand in single quotes to reach
  // touch as one argument each. A path with an apostrophe in it would end the quoting early.
  const std::string command = "touch -d '" + when + "' '" + path + "'";
  // ASSERT returns from this helper and not from the test that called it, so a failed touch is
  // recorded and the test then carries on with the wrong stamp. The streamed command shows which
  // one failed.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Timing data newer than the translation: no question.
void FreshTimingData(const SimulationProject& project, const char* timingFile) {
  // The translation gets a stamp one day before the timing file, which is enough to pass on the
  // date alone. The translation's name is fixed, so this helper fits designs whose base name is
  // cpu; the others stamp their own files.
  Touch(project.dir.Write("proj/cpu.qzb", "t"), "2024-03-01 10:00:00");
  Touch(project.dir.Write(std::string("proj/") + timingFile, "t"),
        "2024-03-02 10:00:00");
}

// Builds and sets up the dialog state for a timing run, lets the caller change controls through
// adjust, then runs it as the OK button would. The changes come after the setup and before the
// run, so the run sees them. The outcome is passed back for tests that check how the dialog
// closes.
DialogOutcome
RunTimingOk(test::PlayedPartSelection& host,
            const std::function<void(SimulationDialogState&)>& adjust = {}) {
  SimulationDialogState state = NewSimulationDialog(true);
  SetupSimulationDialog(state);
  // The default argument is an empty std::function, and calling an empty one would throw
  // std::bad_function_call.
  if (adjust) {
    adjust(state);
  }
  return RunSimulationSetup(state, host);
}

// runTsim.bat in a suite directory, writing the short name's log.
std::string InstallRunTsim(SimulationProject& project, const std::string& log) {
  // The directory name has a blank in it, and the expected command texts carry that path without
  // quotes.
  const std::string sdir = project.dir.MakeDir("suite dir");
  project.dir.Write("suite dir/runTsim.bat", "#!/bin/sh\n");
  // The first entry of the search list is a directory that is not created here, so finding the
  // batch file takes a search that goes on past a miss to the second entry.
  SetSdirList(project.dir / "nowhere" + ";" + sdir);
  // The played tool is registered under a lower-case name although the file is runTsim.bat. The
  // log text is captured by value because the lambda stays in the launcher after this function has
  // returned. It writes to a relative path, so the log lands in the current directory, replaces an
  // older one of that name, and keeps its \r\n because the stream is binary.
  project.launcher.tools["runtsim.bat"] = [log](const Lines& args) {
    std::ofstream(args.at(0) + ".log", std::ios::binary) << log;
  };
  return sdir;
}

// The search list is state outside the SimulationProject, so a directory set by one test would
// still be there for the next. Clearing it after each test is what lets
// RunTsimNowhereEndsThroughTheErrorExit count on an empty list.
class TimingRun : public ::testing::Test {
protected:
  void TearDown() override { SetSdirList(""); }
};

TEST_F(TimingRun, SnlDesignThroughRunTsim) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  FreshTimingData(project, "qdlba.qdl");
  // The entry names the netlister and the design's stem. With SNL and cpu both matching this
  // design, the run has no question to ask, which the empty boxes below confirm.
  project.SetIni("FUNCSIM", "SNL:cpu");
  // A log left by an earlier run. The played batch file opens the same name and truncates it.
  project.dir.Write("proj/cpu.log", "old 0 error(s)\r\n");
  const std::string sdir =
      InstallRunTsim(project, "timing netlist\r\n 0 error(s)\r\n");
  test::PlayedPartSelection host;

  EXPECT_EQ(RunTimingOk(host), DialogOutcome::Close);

  const std::string log = project.dir / "proj/cpu.log";
  // Two blanks stand between the batch file and the stem in the launched text, while the argument
  // list below holds just the stem. Notepad comes second, since it shows the log that the batch
  // file leaves.
  EXPECT_EQ(project.launcher.Texts(),
            (Lines{sdir + "/runTsim.bat  cpu", "notepad " + log}));
  EXPECT_EQ(project.launcher.started[0].arguments, (Lines{"cpu"}));
  EXPECT_EQ(project.launcher.started[0].style, WindowStyle::Maximized);
  EXPECT_TRUE(project.user.boxes.empty());
  EXPECT_TRUE(SimulationReady());
  // On the runTsim route the script loads cpu and drives GSR high, simulates 100ns, then drives it
  // low. The simprep route for TNL uses another signal and the opposite levels.
  EXPECT_EQ(
      SimulatorKeyScript(),
      "{ENTER} simu cpu {ENTER}H GSR {ENTER} sim 100ns {ENTER} L GSR{ENTER}");
}

// runTsim.bat is given the design's stem and leaves the stem's log: a VHDL
// design's name loses its whole extension, a schematic's its last two
// characters.
TEST_F(TimingRun, RunTsimIsGivenTheDesignsStem) {
  // Dropping two characters from "cpu.1" gives "cpu", but "alu.12" gives "alu." with its dot, so
  // that row's log is "alu..log". The stem in a row must be written exactly so, as it goes into
  // the FUNCSIM entry, the batch argument and the log name.
  struct Row {
    const char* design;
    const char* type;
    const char* stem;
  } rows[] = {{"cpu.1", "SCHEMATIC", "cpu"},
              {"DECODER.VHD", "VHDL", "DECODER"},
              {"alu.12", "SCHEMATIC", "alu."}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.design);
    // A new project for each row starts with no launches and no boxes, so the checks below see
    // just this row's run.
    SimulationProject project(row.design, row.type, "QF1400", "");
    const std::string stem = row.stem;
    // The translation file is named through DesignBaseName, whereas the FUNCSIM entry and the log
    // use the row's stem.
    Touch(project.dir.Write("proj/" + DesignBaseName(row.design) + ".qzb", "t"),
          "2024-03-01 10:00:00");
    Touch(project.dir.Write("proj/qdlba.qdl", "t"), "2024-03-02 10:00:00");
    project.SetIni("FUNCSIM", "SNL:" + stem);
    const std::string sdir = InstallRunTsim(project, " 0 error(s)\r\n");
    test::PlayedPartSelection host;

    EXPECT_EQ(RunTimingOk(host), DialogOutcome::Close);

    EXPECT_EQ(project.launcher.Texts(),
              (Lines{sdir + "/runTsim.bat  " + stem,
                     "notepad " + (project.dir / ("proj/" + stem + ".log"))}));
    EXPECT_TRUE(project.user.boxes.empty());
    EXPECT_TRUE(SimulationReady());
  }
}

TEST_F(TimingRun, RunTsimLogWithErrorsStopsTheSimulator) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  FreshTimingData(project, "qdlba.qdl");
  project.SetIni("FUNCSIM", "SNL:cpu");
  // The same route as in SnlDesignThroughRunTsim with one difference, a count of 3 in place of 0.
  // The log is still shown and the dialog still closes; what changes is that the simulator is not
  // made ready.
  InstallRunTsim(project, " 3 error(s)\r\n");
  test::PlayedPartSelection host;
  EXPECT_EQ(RunTimingOk(host), DialogOutcome::Close);
  EXPECT_FALSE(SimulationReady());
  EXPECT_EQ(project.launcher.Texts().size(), 2u); // runTsim.bat and Notepad
}

TEST_F(TimingRun, RunTsimNowhereEndsThroughTheErrorExit) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  FreshTimingData(project, "qdlba.qdl");
  project.SetIni("FUNCSIM", "SNL:cpu");
  // Nothing has been installed and the search list is empty, so the batch file cannot be found.
  // The launch is attempted all the same, with NOT_FOUND as its directory.
  test::PlayedPartSelection host;
  // Clearing the check box makes the dialog differ from the remembered options, so the resetFlag
  // check at the end can tell whether this run stored them.
  EXPECT_EQ(RunTimingOk(
                host, [](SimulationDialogState& s) { s.cbxExecute.value = 0; }),
            DialogOutcome::Close);
  // One launch and no Notepad: without a batch file there is no log to show.
  EXPECT_EQ(project.launcher.Texts(), (Lines{"NOT_FOUND/runTsim.bat  cpu"}));
  EXPECT_FALSE(SimulationReady());
  EXPECT_TRUE(project.user.boxes.empty());
  // The error exit does not remember the options.
  EXPECT_EQ(SimulationOptions().timing.resetFlag, 1);
}

TEST_F(TimingRun, TnlDesignThroughSimprep) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1200", "QF1200P84-3");
  FreshTimingData(project, "qdlba.qdl");
  // The TNL prefix sends the run to simprep where SNL sends it to runTsim.bat.
  project.SetIni("FUNCSIM", "TNL:cpu");
  // The part is recorded beforehand, and it appears in the simprep command below.
  // Qf1700ThroughSimprepShownNotJudged leaves it empty and has to go through the part dialog.
  ProjectStatus(STATUS_PART, "QF1200P84-3");
  // The variable belongs to the whole process, so it is taken away again on the last line. The
  // checks between are EXPECTs; a failing ASSERT would return early and leave the text set for
  // later tests.
  kelt::test::SetEnvironment("SIMPREP_OUTPUT", " 0 error(s)\r\n");
  test::PlayedPartSelection host;

  RunTimingOk(host);

  EXPECT_EQ(project.launcher.Texts(),
            (Lines{"simprep -f VFTFX -r -p QF1200P84-3 cpu",
                   "notepad " + (project.dir / "proj/simprep.out")}));
  EXPECT_EQ(project.launcher.started[0].style, WindowStyle::Maximized);
  EXPECT_TRUE(SimulationReady());
  // The network is named Scpu here, and GR goes low before the 100ns and high after it.
  EXPECT_EQ(
      SimulatorKeyScript(),
      "{ENTER} simu Scpu {ENTER}L GR {ENTER} sim 100ns {ENTER} H GR {ENTER}");
  kelt::test::UnsetEnvironment("SIMPREP_OUTPUT");
}

TEST_F(TimingRun, PreconditionAnsweredNoRecordsSnlOnce) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  FreshTimingData(project, "qdlba.qdl");
  InstallRunTsim(project, " 0 error(s)\r\n");
  test::PlayedPartSelection host;
  // The answer has to be queued before the run, which reads it when the question comes up. No
  // FUNCSIM entry was set, and that is what brings the question.
  project.user.QueueAnswer(Answer::No);

  RunTimingOk(host);

  ASSERT_EQ(project.user.boxes.size(), 1u);
  EXPECT_EQ(project.user.boxes[0].title, "Timing Simulation");
  EXPECT_EQ(project.user.boxes[0].icon, Icon::Question);
  EXPECT_EQ(project.user.boxes[0].buttons, Buttons::YesNo);
  EXPECT_EQ(
      project.user.boxes[0].text,
      "A functional simulation network has not been created. If the design "
      "cpu.1 contains KMODS, RAM, ROM, ABELIX, or other non-schematic based "
      "components, functional simulation data files must be created before "
      "performing timing simulation. \n\nDoes cpu.1 contain KMODS, RAM, ROM, "
      "ABELIX, or other non-schematic based components?");
  // Answering No counts as the design needing no functional data: the run writes the entry itself,
  // with the stem and not the full name cpu.1, and goes on to runTsim.bat.
  EXPECT_EQ(project.Ini("FUNCSIM"), "SNL:cpu");
  EXPECT_TRUE(SimulationReady());

  // The next run goes straight to runTsim.bat.
  project.launcher.started.clear();
  // No second answer is queued and the boxes were not cleared, so a count still at 1 shows that
  // this run asked nothing. The launches were cleared, so the 2 are its own batch file and
  // Notepad.
  RunTimingOk(host);
  EXPECT_EQ(project.user.boxes.size(), 1u);
  EXPECT_EQ(project.launcher.started.size(), 2u);
}

// A VHDL design has no functional simulation: nothing is asked about its
// functional data, and the timing batch makes its network.
TEST_F(TimingRun, VhdlDesignGoesToRunTsimWithoutTheQuestion) {
  SimulationProject project("DECODER.VHD", "VHDL", "QF1400", "");
  // FreshTimingData would stamp cpu.qzb, so this design's translation file is stamped by hand with
  // the same one-day gap.
  Touch(project.dir.Write("proj/DECODER.qzb", "t"), "2024-03-01 10:00:00");
  Touch(project.dir.Write("proj/qdlba.qdl", "t"), "2024-03-02 10:00:00");
  const std::string sdir = InstallRunTsim(project, " 0 error(s)\r\n");
  test::PlayedPartSelection host;

  EXPECT_EQ(RunTimingOk(host), DialogOutcome::Close);

  EXPECT_TRUE(project.user.boxes.empty());
  // The entry was not set before the run. It gets the same form as after a No answer, here without
  // a box.
  EXPECT_EQ(project.Ini("FUNCSIM"), "SNL:DECODER");
  EXPECT_EQ(project.launcher.Texts(),
            (Lines{sdir + "/runTsim.bat  DECODER",
                   "notepad " + (project.dir / "proj/DECODER.log")}));
  EXPECT_TRUE(SimulationReady());
}

TEST_F(TimingRun, PreconditionAnsweredYesSendsToFunctionalSimulation) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  FreshTimingData(project, "qdlba.qdl");
  // An entry is present but belongs to another design. Having some FUNCSIM value is not enough: it
  // has to name this design's stem.
  project.SetIni("FUNCSIM", "SNL:alu");
  test::PlayedPartSelection host;
  project.user.QueueAnswer(Answer::Yes);

  EXPECT_EQ(RunTimingOk(
                host, [](SimulationDialogState& s) { s.cbxExecute.value = 0; }),
            DialogOutcome::Close);

  // The question comes first and the instruction second. After a Yes the run stops there: nothing
  // is launched, the entry for alu is left as it was, and the changed options are not remembered.
  ASSERT_EQ(project.user.boxes.size(), 2u);
  EXPECT_EQ(
      project.user.boxes[1].text,
      "Use the Functional Simulation button to create the necessary simulation "
      "data for cpu.1 and then reselect Timing Simulation.");
  EXPECT_EQ(project.user.boxes[1].icon, Icon::Stop);
  EXPECT_TRUE(project.launcher.started.empty());
  EXPECT_EQ(project.Ini("FUNCSIM"), "SNL:alu");
  EXPECT_FALSE(SimulationReady());
  EXPECT_EQ(SimulationOptions().timing.resetFlag, 1);
}

TEST_F(TimingRun, MissingIniLeavesFuncsimUnusable) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  FreshTimingData(project, "qdlba.qdl");
  // In PreconditionAnsweredNoRecordsSnlOnce a No is written to this file and the run goes on. With
  // the file removed, the same answer leads to a second box and the simulator is not made ready.
  std::filesystem::remove(project.dir / "proj/KELT.INI");
  test::PlayedPartSelection host;
  project.user.QueueAnswer(Answer::No);
  RunTimingOk(host);
  ASSERT_EQ(project.user.boxes.size(), 2u);
  EXPECT_EQ(project.user.boxes[1].text,
            "Please run functional simulation before proceeding with timing "
            "simulation.");
  EXPECT_FALSE(SimulationReady());
}

TEST_F(TimingRun, MissingTimingDataMessage) {
  // The family decides which timing file is looked for: sptime.qdl for QF1700 and qdlba.qdl for
  // QF1520. Neither is written here, so each row must stop at the message that names its own file.
  struct Row {
    const char* family;
    const char* file;
  } rows[] = {{"QF1700", "sptime.qdl"}, {"QF1520", "qdlba.qdl"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.family);
    SimulationProject project("cpu.1", "SCHEMATIC", row.family, "QF1700P44");
    test::PlayedPartSelection host;
    EXPECT_EQ(RunTimingOk(host), DialogOutcome::Close);
    ASSERT_EQ(project.user.boxes.size(), 1u);
    EXPECT_EQ(project.user.boxes[0].title, "Timing Data Not Found");
    EXPECT_EQ(project.user.boxes[0].icon, Icon::Stop);
    EXPECT_EQ(
        project.user.boxes[0].text,
        "The timing information for the design 'cpu.1' \ncould not be found. "
        "The file '" +
            std::string(row.file) +
            "' has not  \nbeen created. Use "
            "the Corvat Implementation button \nto create the necessary timing "
            "information.");
    EXPECT_TRUE(project.launcher.started.empty());
    EXPECT_FALSE(SimulationReady());
  }
}

TEST_F(TimingRun, Qf1700ThroughSimprepShownNotJudged) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1700", "QF1700P44");
  FreshTimingData(project, "sptime.qdl");
  // The report counts 4 errors and the simulator is still made ready below, so on this route the
  // text is shown in Notepad without deciding anything. On the runTsim.bat route a count of 3
  // stops the simulator.
  kelt::test::SetEnvironment("SIMPREP_OUTPUT", "simprep: 4 error(s)\r\n");
  test::PlayedPartSelection host;
  RunTimingOk(host);
  // The -f value depends on the family: VET6 for QF1700, and VFTFX for the QF1200 design above.
  EXPECT_EQ(project.launcher.Texts(),
            (Lines{"simprep -f VET6 -r -p QF1700P44 cpu",
                   "notepad " + (project.dir / "proj/simprep.out")}));
  EXPECT_EQ(host.shown, 1); // STATUS_PART was empty: the part dialog is offered
  EXPECT_EQ(ProjectStatus(STATUS_PART), "QF1700P44");
  EXPECT_TRUE(SimulationReady());
  kelt::test::UnsetEnvironment("SIMPREP_OUTPUT");
}

TEST_F(TimingRun, PartSelectionDeclined) {
  // The last argument is empty, where the test above passes QF1700P44. That makes the part dialog
  // come back without a part.
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1700", "");
  FreshTimingData(project, "sptime.qdl");
  test::PlayedPartSelection host;
  RunTimingOk(host);
  EXPECT_EQ(host.shown, 1);
  // FUNCSIM is not set either, yet the one box is about the part, so this family is not asked the
  // functional question before the part is settled.
  ASSERT_EQ(project.user.boxes.size(), 1u);
  EXPECT_EQ(project.user.boxes[0].text,
            "You must select a Part to run Simulation");
  EXPECT_EQ(project.user.boxes[0].title, "Simulation");
  EXPECT_TRUE(project.launcher.started.empty());
  EXPECT_FALSE(SimulationReady());
}

TEST_F(TimingRun, Qf1810NetlistsWithSnlMinimisedAndAsksNothing) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1810", "");
  // No timing file or translation is written for this family and no box appears, so this route
  // does without the freshness check and the functional question.
  SimulationProject::SetToolOutput("snl", " 0 error(s)\r\n");
  test::PlayedPartSelection host;
  RunTimingOk(host);
  EXPECT_EQ(project.launcher.Texts(),
            (Lines{"./exebat.bat", "notepad snl.log"}));
  EXPECT_EQ(project.launcher.started[0].style, WindowStyle::Minimized);
  // The journal gives a tool's name with a colon and then its arguments. snl receives the full
  // design name cpu.1, not the stem that runTsim.bat and simprep are given.
  EXPECT_EQ(project.ToolJournal(),
            (Lines{"snl:", "-d", "cpu.1", "notepad:", "snl.log"}));
  // No extra file is named for this run: the tool's leftover stays.
  EXPECT_TRUE(std::filesystem::exists(project.dir / "proj/plderfil.err"));
  EXPECT_TRUE(project.user.boxes.empty());
  EXPECT_TRUE(SimulationReady());
  EXPECT_EQ(project.Ini("FUNCSIM"), "");
}

TEST_F(TimingRun, NetlisterClearedStartsTheSimulatorAtOnce) {
  for (const char* family : {"QF1700", "QF1400"}) {
    SCOPED_TRACE(family);
    SimulationProject project("cpu.1", "SCHEMATIC", family, "");
    test::PlayedPartSelection host;
    // With this control at 0 the run needs none of its usual input: there are no timing files, no
    // FUNCSIM entry and no part, and still no box and no launch. The simulator is ready straight
    // away.
    RunTimingOk(host, [](SimulationDialogState& s) { s.Mh3dExeNet.value = 0; });
    EXPECT_TRUE(project.launcher.started.empty());
    EXPECT_TRUE(project.user.boxes.empty());
    EXPECT_TRUE(SimulationReady());
  }
}

// One pair of stamps with the question and result expected from it. askedName is the name as the
// box prints it, which depends on what made the data stale: "cpu.1" for an older date, "cpu" for
// an earlier time on the same date.
struct FreshnessCase {
  const char* name;
  const char* timingStamp;      // nullptr: no timing file touch
  const char* translationStamp; // nullptr: no translation file
  const char* askedName;        // nullptr: no question
  Answer answer;
  Freshness expected;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const FreshnessCase& c, std::ostream* os) {
  *os << c.name;
}

class TimingFreshness : public ::testing::TestWithParam<FreshnessCase> {};

TEST_P(TimingFreshness, DatesFirstThenTimes) {
  const FreshnessCase& c = GetParam();
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  // The files are written in upper case while the call below names qdlba.qdl and cpu.1, so the
  // test also needs a lookup that ignores case.
  Touch(project.dir.Write("proj/QDLBA.QDL", "t"), c.timingStamp);
  if (c.translationStamp) {
    Touch(project.dir.Write("proj/CPU.QZB", "t"), c.translationStamp);
  }
  // An answer is queued even where no question is expected. Those rows queue No, so a question
  // asked by mistake would turn the expected Proceed into Abandon.
  project.user.QueueAnswer(c.answer);

  EXPECT_EQ(CheckTimingFreshness("qdlba.qdl", project.dir / "proj", "cpu.1"),
            c.expected);

  if (!c.askedName) {
    EXPECT_TRUE(project.user.boxes.empty());
    return;
  }
  ASSERT_EQ(project.user.boxes.size(), 1u);
  const test::RecordedBox& box = project.user.boxes[0];
  EXPECT_EQ(box.title, "Timing Data Not Up To Date");
  EXPECT_EQ(box.icon, Icon::Question);
  EXPECT_EQ(box.buttons, Buttons::YesNo);
  // A missing translation has its own wording, as there is no stamp to compare with. Both wordings
  // share the title, the icon and the buttons.
  if (c.translationStamp) {
    EXPECT_EQ(
        box.text,
        "The timing information for the design " + std::string(c.askedName) +
            " is not up to date. The timing information in 'qdlba.qdl' is "
            "older than the current translation. Use the Corvat Implementation "
            "button to create/export the latest timing information.\n\n Do you "
            "wish to proceed with the current timing information?");
  } else {
    EXPECT_EQ(
        box.text,
        "The translation file  cpu.QZB could not be found. The timing "
        "information for the design cpu.1 may not be up to date. Use the "
        "Corvat "
        "Implementation button and select the translate command from the "
        "Design "
        "menu to create the necessary translation files.\n\n Do you wish to "
        "proceed with the current timing information?");
  }
}

// The date is compared before the time. 1 March 15:00 against 2 March 09:00 is stale although its
// time of day is later, and 3 March 08:00 passes although its time is earlier. The time decides on
// equal dates, where one second more is enough, and equal stamps pass without a question.
INSTANTIATE_TEST_SUITE_P(
    Stamps, TimingFreshness,
    ::testing::Values(
        FreshnessCase{"EqualStamps", "2024-03-02 09:00:00",
                      "2024-03-02 09:00:00", nullptr, Answer::No,
                      Freshness::Proceed},
        FreshnessCase{"LaterDateEarlierTime", "2024-03-03 08:00:00",
                      "2024-03-02 09:00:00", nullptr, Answer::No,
                      Freshness::Proceed},
        FreshnessCase{"SameDateLaterTime", "2024-03-02 09:00:01",
                      "2024-03-02 09:00:00", nullptr, Answer::No,
                      Freshness::Proceed},
        FreshnessCase{"DayOlderButLaterTime", "2024-03-01 15:00:00",
                      "2024-03-02 09:00:00", "cpu.1", Answer::Yes,
                      Freshness::Proceed},
        FreshnessCase{"DayOlderAbandoned", "2024-03-01 15:00:00",
                      "2024-03-02 09:00:00", "cpu.1", Answer::No,
                      Freshness::Abandon},
        FreshnessCase{"SameDateEarlierTimeNamesStem", "2024-03-02 08:00:00",
                      "2024-03-02 09:00:00", "cpu", Answer::Yes,
                      Freshness::Proceed},
        FreshnessCase{"TranslationMissing", "2024-03-02 08:00:00", nullptr,
                      "cpu.1", Answer::No, Freshness::Abandon},
        FreshnessCase{"TranslationMissingProceed", "2024-03-02 08:00:00",
                      nullptr, "cpu.1", Answer::Yes, Freshness::Proceed}),
    [](const ::testing::TestParamInfo<FreshnessCase>& testInfo) {
      // The returned text becomes part of the test's name, so a case name must be unique and made
      // of letters and digits.
      return std::string(testInfo.param.name);
    });

TEST_F(TimingRun, StaleDataAbandonedClosesWithoutRunning) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1700", "QF1700P44");
  // The timing data are four days older than the translation. The No queued below abandons the run
  // before anything is launched, although the dialog itself closes as usual.
  Touch(project.dir.Write("proj/sptime.qdl", "t"), "2024-03-01 10:00:00");
  Touch(project.dir.Write("proj/cpu.qzb", "t"), "2024-03-05 10:00:00");
  test::PlayedPartSelection host;
  project.user.QueueAnswer(Answer::No);
  EXPECT_EQ(RunTimingOk(host), DialogOutcome::Close);
  ASSERT_EQ(project.user.boxes.size(), 1u);
  EXPECT_NE(project.user.boxes[0].text.find("'sptime.qdl' is older"),
            std::string::npos);
  EXPECT_TRUE(project.launcher.started.empty());
  EXPECT_FALSE(SimulationReady());
}

} // namespace
} // namespace kelt
