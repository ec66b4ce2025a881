// The start-up sequence: its order, the help-file lookup, the single-instance
// check and the report path with the exit question.
#include "shell/Startup.h"
#include "core/StartupHooks.h"
#include "core/VerificationReport.h"
#include "core/WaitState.h"
#include "project/ProjectStatus.h"
#include "shell/FMMAINLogic.h"
#include "tests/support/JournalingLauncher.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kelt {
namespace {

using test::RecordingUserPort;

// Windows that write what happens to them into the shared journal, together
// with the user port's busy changes and the hooks.
class JournalWindows final : public StartupWindows {
public:
  // Both references must outlive this object, as it writes to the one and reads the other on every
  // call.
  explicit JournalWindows(std::vector<std::string>& journal,
                          RecordingUserPort& user)
      : m_journal(journal), m_user(user) {}
  void ShowSplash() override { Note("splash"); }
  void HideSplash() override { Note("splash off"); }
  void ShowMainWindow() override { Note("main window"); }
  void ShowReport() override { Note("report"); }
  bool CloseMainWindow() override {
    Note("close");
    return closeAnswer;
  }
  // What the designer answers to the exit question: true leaves the program, which is also what
  // happens in tests that do not set it.
  bool closeAnswer = true;

private:
  // The busy state is read at the moment of the call, so the journal shows not just the order of
  // the steps but also which ran under the busy pointer. \"report\" without the addition means the
  // pointer was already normal.
  void Note(const std::string& what) {
    m_journal.push_back(what + (m_user.busy ? " (busy)" : ""));
  }
  std::vector<std::string>& m_journal;
  RecordingUserPort& m_user;
};

class Startup : public ::testing::Test {
protected:
  void SetUp() override {
    // The file exists in capitals while start-up looks for kelt.HLP, so even the plain run depends
    // on the lookup ignoring case.
    help = dir.Write("KELT.HLP", "<html></html>");
    launcher.tasks = {{100, "kelt"}};
    // Batch name and report start with values start-up has to replace. If it left them alone, the
    // tests would still see \"other\" or the old line.
    SetBatchNameStem("other");
    ClearVerificationReport();
    AppendReportLine("left over from before");
  }
  void TearDown() override {
    // The hooks hold a pointer to this fixture and are kept outside it, so they have to go before
    // it is destroyed.
    SetStartupChecks(nullptr);
    for (ModuleDefaults module : kModuleDefaultsOrder)
      SetModuleDefaultsHook(module, nullptr);
    SetHelpFilePath("");
  }
  // Puts in checks that leave a journal entry and a report line and return the given facts, and
  // one hook per module that writes the module's number, so the order of the defaults can be read
  // from the journal.
  void InstallChecks(StartupFacts facts) {
    SetStartupChecks([this, facts] {
      journal.push_back(std::string("checks") + (user.busy ? " (busy)" : ""));
      AppendReportLine("checked");
      return facts;
    });
    for (ModuleDefaults module : kModuleDefaultsOrder)
      SetModuleDefaultsHook(module, [this, module] {
        journal.push_back("defaults " +
                          std::to_string(static_cast<int>(module)));
      });
  }

  test::TempDir dir;
  std::string help;
  RecordingUserPort user;
  test::JournalingLauncher launcher;
  std::vector<std::string> journal;
  // Declared after journal and user because it is built from references to both.
  JournalWindows windows{journal, user};
};

TEST_F(Startup, RunsItsStepsInOrderAndEndsIdle) {
  InstallChecks({});
  EXPECT_EQ(RunStartup(dir.Path(), windows), StartupOutcome::Running);

  // The defaults carry no busy mark because their hooks do not write one, not because the pointer
  // is normal by then; the input holds checked below cover that part.
  const std::vector<std::string> expected = {
      "splash (busy)", "splash off (busy)", "main window (busy)",
      "checks (busy)", "defaults 0",        "defaults 1",
      "defaults 2",    "defaults 3",        "defaults 4",
      "defaults 5",    "defaults 6",        "defaults 7"};
  EXPECT_EQ(journal, expected);
  // The splash delay goes through the user port, which keeps the time asked for, so it can be
  // checked here.
  EXPECT_EQ(user.waited, std::chrono::seconds(2));
  EXPECT_FALSE(user.busy);
  EXPECT_TRUE(user.boxes.empty());
  ASSERT_FALSE(user.messageLines.empty());
  EXPECT_EQ(user.messageLines.front(),
            "Use the mouse to click on the command button.");
  // The line left by SetUp is gone, so start-up clears the report before the checks write to it.
  EXPECT_EQ(VerificationReportText(), "checked\r\n");
  EXPECT_EQ(BatchNameStem(), "quillon1");
  EXPECT_EQ(HelpFilePath(), help);
  // The checks and defaults ran with the windows' input held.
  EXPECT_EQ(user.inputHolds, (std::vector<bool>{true, false}));
}

TEST_F(Startup, MissingHelpFileIsReportedAndStartupGoesOn) {
  test::TempDir empty;
  // No checks are installed here, and start-up still has to come to its end without them.
  EXPECT_EQ(RunStartup(empty.Path(), windows), StartupOutcome::Running);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "KELT.HLP not found in current directory");
  EXPECT_EQ(user.boxes[0].title, "Corvat Quillon help not available");
  EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(HelpFilePath(), "");
  // The full path looked for is kept even though nothing was found, so that a later request for
  // help can name it.
  EXPECT_EQ(HelpFileSought(), empty / "kelt.HLP");
  EXPECT_NE(std::find(journal.begin(), journal.end(), "main window (busy)"),
            journal.end());
}

TEST_F(Startup, HelpFileIsFoundInAnyCase) {
  test::TempDir other;
  const std::string lower = other.Write("kelt.hlp", "x");
  // The path returned has the file's own spelling and not the one looked for, as it must open on a
  // file system that tells case apart.
  EXPECT_EQ(LocateHelpFile(other.Path()), lower);
  EXPECT_TRUE(user.boxes.empty());
}

// Where the help file is looked for: beside the program first, then in the
// installed data directory. Each row names the file each directory holds
// ("" for none) and which one start-up has to take.
struct HelpLookupCase {
  // The names may contain blanks because the suite is set up without a name function: the tests
  // are numbered, and PrintTo shows the name.
  const char* name;
  const char* besideProgram;
  const char* inDataDirectory;
  bool dataDirectoryGiven;
  const char* found; // "program", "data" or "" (not found, reported)
};
void PrintTo(const HelpLookupCase& c, std::ostream* os) {
  *os << c.name;
}

class HelpLookup : public ::testing::TestWithParam<HelpLookupCase> {};

TEST_P(HelpLookup, TakesTheProgramDirectoryBeforeTheDataDirectory) {
  const HelpLookupCase& c = GetParam();
  RecordingUserPort user;
  test::TempDir program;
  test::TempDir data;
  std::string expected;
  // An empty name writes no file. expected is filled when the row names this directory as the
  // winner, so it stays empty for the rows where nothing may be found.
  if (*c.besideProgram) {
    const std::string path = program.Write(c.besideProgram, "program");
    if (std::string(c.found) == "program")
      expected = path;
  }
  if (*c.inDataDirectory) {
    const std::string path = data.Write(c.inDataDirectory, "data");
    if (std::string(c.found) == "data")
      expected = path;
  }
  // A data directory that is not given is passed as an empty string, although the file has been
  // written to it. That row shows that start-up looks nowhere it was not told to.
  const std::string found =
      LocateHelpFile(program.Path(), c.dataDirectoryGiven ? data.Path() : "");
  EXPECT_EQ(found, expected);
  if (expected.empty()) {
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_EQ(user.boxes[0].text, "KELT.HLP not found in current directory");
  } else {
    EXPECT_TRUE(user.boxes.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Directories, HelpLookup,
    ::testing::Values(HelpLookupCase{"beside the program wins", "kelt.HLP",
                                     "kelt.HLP", true, "program"},
                      HelpLookupCase{"installed data directory", "", "kelt.HLP",
                                     true, "data"},
                      HelpLookupCase{"data directory in any case", "",
                                     "KELT.hlp", true, "data"},
                      HelpLookupCase{"data directory not given", "", "kelt.HLP",
                                     false, ""},
                      HelpLookupCase{"in neither", "", "", true, ""},
                      HelpLookupCase{"other file in the data directory", "",
                                     "kelt.HLP.old", true, ""}));

struct InstanceCase {
  const char* name;
  std::vector<TaskEntry> tasks;
  bool refused;
};
void PrintTo(const InstanceCase& c, std::ostream* os) {
  *os << c.name;
}

// Startup already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second copy of that base.
class SingleInstance : public Startup,
                       public ::testing::WithParamInterface<InstanceCase> {};

TEST_P(SingleInstance, SecondInstanceIsRefusedBeforeAnyWindow) {
  // The checks are installed even for the refused rows, so that one running too early would show
  // in the journal.
  InstallChecks({});
  launcher.tasks = GetParam().tasks;
  const StartupOutcome outcome = RunStartup(dir.Path(), windows);
  if (GetParam().refused) {
    EXPECT_EQ(outcome, StartupOutcome::AlreadyRunning);
    EXPECT_TRUE(journal.empty()) << "no window, no check before the refusal";
    EXPECT_EQ(user.beeps, 1);
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_EQ(user.boxes[0].text, "KELT is already running");
    EXPECT_EQ(user.boxes[0].title, "KELT Start");
    EXPECT_EQ(user.boxes[0].icon, Icon::Stop);
    // The pointer must not have turned busy at all, not merely be normal again at the end.
    EXPECT_TRUE(user.busyChanges.empty());
  } else {
    EXPECT_EQ(outcome, StartupOutcome::Running);
    EXPECT_TRUE(user.boxes.empty());
  }
}

// One entry is this program itself, so it takes a second to refuse. The whole name has to match,
// ignoring case and trailing blanks: \"Kelt  \" counts, while \"skelter\" and \"kelt-helper\" do
// not. An empty task list lets the program start.
INSTANTIATE_TEST_SUITE_P(
    Tasks, SingleInstance,
    ::testing::Values(
        InstanceCase{"only_this_one", {{1, "kelt"}}, false},
        InstanceCase{"no_task_list", {}, false},
        InstanceCase{"another_kelt", {{1, "kelt"}, {2, "KELT"}}, true},
        InstanceCase{
            "names_containing_kelt",
            {{1, "kelt"}, {2, "skelter"}, {3, "kelt-helper"}, {4, "oldkelt2"}},
            false},
        InstanceCase{"unrelated_programs",
                     {{1, "kelt"}, {2, "scriba"}, {3, "kel"}},
                     false},
        InstanceCase{
            "trailing_blanks_and_case", {{1, "kelt"}, {2, "Kelt  "}}, true}),
    [](const ::testing::TestParamInfo<InstanceCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

struct ReportCase {
  const char* name;
  StartupFacts facts;
  // The answer given to the exit question, which decides the outcome: true ends in Exit and false
  // in Running, whatever the facts were.
  bool leave;
  StartupOutcome outcome;
};
void PrintTo(const ReportCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportPath : public Startup,
                   public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportPath, IncompleteInstallationShowsReportThenAsksToLeave) {
  InstallChecks(GetParam().facts);
  windows.closeAnswer = GetParam().leave;
  EXPECT_EQ(RunStartup(dir.Path(), windows), GetParam().outcome);
  // The checks below count back from the end of the journal by up to three entries, so there must
  // be at least that many.
  ASSERT_GE(journal.size(), 3u);
  // The pointer is normal again before the report comes up.
  EXPECT_EQ(journal[journal.size() - 2], "report");
  EXPECT_EQ(journal.back(), "close");
  EXPECT_FALSE(user.busy);
  // The module defaults were all set before the report.
  EXPECT_EQ(journal[journal.size() - 3], "defaults 7");
}

INSTANTIATE_TEST_SUITE_P(
    Facts, ReportPath,
    ::testing::Values(ReportCase{"suite_error_leave",
                                 {true, true, true, {}},
                                 true,
                                 StartupOutcome::Exit},
                      ReportCase{"suite_error_stay",
                                 {true, true, true, {}},
                                 false,
                                 StartupOutcome::Running},
                      ReportCase{"no_vendor_tool_leave",
                                 {false, false, true, {}},
                                 true,
                                 StartupOutcome::Exit},
                      ReportCase{"both_stay",
                                 {true, false, true, {}},
                                 false,
                                 StartupOutcome::Running}),
    [](const ::testing::TestParamInfo<ReportCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

TEST_F(Startup, FailureDuringTheChecksGoesToTheReport) {
  // The return type is written out because the body just throws; it would otherwise be taken as
  // void and not fit the hook.
  SetStartupChecks([]() -> StartupFacts {
    throw std::runtime_error("broken installation data");
  });
  // One module hook is enough to show that a failure skips the defaults: its entry must be missing
  // from the journal.
  SetModuleDefaultsHook(ModuleDefaults::DesignEntry,
                        [this] { journal.push_back("defaults"); });
  // The outcome is Exit because closeAnswer is true unless a test changes it.
  EXPECT_EQ(RunStartup(dir.Path(), windows), StartupOutcome::Exit);
  const std::vector<std::string> expected = {
      "splash (busy)", "splash off (busy)", "main window (busy)", "report",
      "close"};
  EXPECT_EQ(journal, expected);
  EXPECT_FALSE(user.busy);
  // What broke is in the report the designer is shown.
  EXPECT_NE(VerificationReportText().find(
                "ERROR: START-UP FAILED: broken installation data"),
            std::string::npos)
      << VerificationReportText();
}

// Leaving while the checks wait (for the project manager) ends start-up
// there: no module defaults, no report, no exit question.
TEST_F(Startup, LeavingDuringTheChecksEndsWithoutMore) {
  // Installed for its module hooks, which would write to the journal if the defaults ran. The
  // checks it sets are replaced on the next line.
  InstallChecks({true, false, true, {}});
  SetStartupChecks([this] {
    // Start-up holds back new steps while the checks run, so the entry expected is \"checks (no
    // step)\".
    journal.push_back(StepMayStart() ? "checks" : "checks (no step)");
    SetProgramEnding();
    // The same facts lead to the report in the ReportPath rows, so its absence here is due to the
    // ending flag alone.
    return StartupFacts{true, false, true, {}};
  });
  EXPECT_EQ(RunStartup(dir.Path(), windows), StartupOutcome::Exit);
  // The fixture's TearDown does not reset this flag, so it is done here, or the next start-up
  // would end at its checks.
  ResetProgramEndingForTest();
  const std::vector<std::string> expected = {
      "splash (busy)", "splash off (busy)", "main window (busy)",
      "checks (no step)"};
  EXPECT_EQ(journal, expected);
  EXPECT_FALSE(user.busy);
  EXPECT_TRUE(user.boxes.empty());
}

// A start on a project whose design is already chosen sets the chart's
// buttons as the design entry of that design did: a VHDL or ABEL design's
// simulation buttons are not offered again after a restart.
FlowButtonStates g_startApplied;
int g_startApplications = 0;

TEST_F(Startup, TheChartOffersTheStepsOfTheProjectsDesignType) {
  struct Row {
    const char* type;
    int applications;
    FlowButtonStates states;
  };
  const Row rows[] = {
      {"SCHEMATIC", 1, {true, true, true, true}},
      {"VHDL", 1, {false, false, true, true}},
      {"ABEL", 1, {false, false, false, false}},
      // No project read: the chart stays as it was built.
      {"", 0, {}},
  };
  SetFlowButtonsApplier([](const FlowButtonStates& states) {
    g_startApplied = states;
    ++g_startApplications;
  });
  for (const Row& row : rows) {
    InstallChecks({});
    ProjectStatus(STATUS_DESIGN_TYPE, STATUS_RESET);
    // The project checks read the design type from the project's KELT.INI.
    SetStartupChecks([&row] {
      if (*row.type != '\0')
        ProjectStatus(STATUS_DESIGN_TYPE, row.type);
      return StartupFacts{};
    });
    g_startApplications = 0;
    g_startApplied = {};
    EXPECT_EQ(RunStartup(dir.Path(), windows), StartupOutcome::Running)
        << row.type;
    EXPECT_EQ(g_startApplications, row.applications) << row.type;
    EXPECT_EQ(g_startApplied, row.states) << row.type;
  }
  SetFlowButtonsApplier(nullptr);
  ProjectStatus(STATUS_DESIGN_TYPE, STATUS_RESET);
}

} // namespace
} // namespace kelt
