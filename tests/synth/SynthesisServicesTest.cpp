// The services of the synthesis dialogs and the failure report: clearing
// the working library, the pin-to-pin constraints in Notepad, and the three
// forms of the step failure box.
#include "SynthesisFixture.h"

#include "core/FileLayer.h"
#include "core/StartupHooks.h"
#include "synth/Synthesis.h"
#include "synth/SynthesisStep.h"
#include "tests/support/JournalingLauncher.h"

namespace kelt {
namespace {

using SynthesisServices = test::SynthesisFixture;

TEST_F(SynthesisServices, ClearWorkingLibraryRunsCleanupQuietly) {
  dir.Write("project dir/synth/top/top.gnl", "gnl");
  dir.Write("project dir/hac.lck", "");
  // Debug boxes would land in the same list and break the check that the user sees nothing.
  SetDebugMessages(false);

  ClearWorkingLibrary(project);

  EXPECT_EQ(ToolRuns(), std::vector<std::string>{"snth -cleanup"});
  EXPECT_FALSE(std::filesystem::exists(dir / "project dir/synth"));
  EXPECT_FALSE(std::filesystem::exists(dir / "project dir/hac.lck"));
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(SynthesisServices, DebugBoxNamesTheCommandAndTheFileTestedFor) {
  // No file to test for is given, so the box ends after "Test for:" and the result is false. The
  // count of one shows that the step itself raises no failure box.
  EXPECT_FALSE(RunSynthStep(Command("snth -cleanup"), {}, project));
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text,
            "DBG:\nCommand line:\nsnth -cleanup\nTest for:\n");
  EXPECT_EQ(user.boxes[0].buttons, Buttons::Ok);
}

// One situation after a failed step: the files on disk, the error file asked for, and the box that
// should follow. The field offered decides both the buttons and whether Notepad is expected.
struct ReportCase {
  const char* name;
  std::vector<std::string> present; // files in the project directory
  std::string errorFile;
  std::string message;
  std::string offered; // empty: an OK box
};

void PrintTo(const ReportCase& c, std::ostream* os) {
  *os << c.name;
}

class StepFailureReport : public test::SynthesisFixture,
                          public ::testing::WithParamInterface<ReportCase> {};

TEST_P(StepFailureReport, OffersTheErrorFileElseTheLog) {
  const ReportCase& c = GetParam();
  for (const std::string& file : c.present) {
    dir.Write("project dir/" + file, "errors\r\n");
  }
  SetDebugMessages(false);

  ReportStepFailure(c.errorFile, project, "Synthesis");

  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, c.message);
  EXPECT_EQ(user.boxes[0].title, "");
  EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(user.boxes[0].buttons,
            c.offered.empty() ? Buttons::Ok : Buttons::YesNo);
  const auto notepad = RunsOf(standins->Runs(), "notepad");
  if (c.offered.empty()) {
    EXPECT_TRUE(notepad.empty());
  } else {
    // A failed count stops the test here, before the element is read below.
    ASSERT_EQ(notepad.size(), 1u);
    // The path must carry the name as it is on disk: asked for synth.err with only SYNTH.ERR
    // present, Notepad gets SYNTH.ERR.
    EXPECT_EQ(notepad[0].args,
              std::vector<std::string>{dir / ("project dir/" + c.offered)});
  }
}

// The rows go down the order of preference. The error file wins even when the log is there too,
// the log serves when the error file is missing or has no name, and with neither the box only
// states the failure.
INSTANTIATE_TEST_SUITE_P(
    Forms, StepFailureReport,
    ::testing::Values(
        ReportCase{"ErrorFile",
                   {"synth.err", "quillon1.log"},
                   "synth.err",
                   "Synthesis did not complete.  View errors?",
                   "synth.err"},
        // Found in any case, as on DOS.
        ReportCase{"ErrorFileOtherCase",
                   {"SYNTH.ERR"},
                   "synth.err",
                   "Synthesis did not complete.  View errors?",
                   "SYNTH.ERR"},
        ReportCase{"StepLog",
                   {"quillon1.log"},
                   "synth.err",
                   "Synthesis did not complete.  View errors?",
                   "quillon1.log"},
        ReportCase{"EmptyNameOffersTheLog",
                   {"quillon1.log"},
                   "",
                   "Synthesis did not complete.  View errors?",
                   "quillon1.log"},
        ReportCase{
            "Nothing", {}, "synth.err", "Synthesis did not complete", ""}),
    [](const ::testing::TestParamInfo<ReportCase>& param) {
      return std::string(param.param.name);
    });

TEST(CanOpenFile, OnlyReadableFiles) {
  test::TempDir dir;
  dir.Write("a.txt", "x");
  dir.MakeDir("sub");
  EXPECT_TRUE(CanOpenFile(dir / "a.txt"));
  // The name is matched without regard to case, so A.TXT finds a.txt.
  EXPECT_TRUE(CanOpenFile(dir / "A.TXT"));
  EXPECT_FALSE(CanOpenFile(dir / "missing.txt"));
  EXPECT_FALSE(CanOpenFile(dir / "sub"));
  // The two refused probes leave no DOS error behind for a later caller to mistake for its own.
  EXPECT_FALSE(DosError());
}

// The journaling launcher notes program starts and key strokes, so the tests can compare what
// would be opened and typed.
class PinConstraints : public ::testing::Test {
protected:
  test::TempDir dir;
  test::RecordingUserPort user;
  test::JournalingLauncher launcher;
  // The initialiser uses dir, so dir has to be declared above it. The parentheses in the name are
  // there for the key escaping test.
  std::string project = dir.MakeDir("proj (1)");
};

TEST_F(PinConstraints, BeforeCompilationSaysSo) {
  EditPinConstraints(project, "top");
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "VHDL must be compiled first");
  EXPECT_EQ(user.boxes[0].title, "");
  EXPECT_TRUE(launcher.starts.empty());
}

TEST_F(PinConstraints, CopiesTheDelaysThenTypesTheOpenCommand) {
  // This delay file is what shows that the design has been compiled; without it the user gets the
  // message tested above.
  dir.Write("proj (1)/synth/top/top.pdf", "delays\r\n");

  EditPinConstraints(project, "top");

  const std::string mcm = dir / "proj (1)/synth/top/top.mcm";
  EXPECT_EQ(test::ReadBytes(mcm), "delays\r\n");
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].text, "notepad.exe");
  EXPECT_EQ(launcher.starts[0].style, WindowStyle::Normal);
  // The parentheses of the path are typed, not read as key groups.
  std::string typed;
  // Only the joined text matters, not how it was cut into groups.
  for (const std::string& group : launcher.keyGroups) {
    typed += group;
  }
  const std::string literalDir = dir.Path() + "/proj {(}1{)}/synth/top/top.mcm";
  // In the SendKeys notation %f is Alt+F, followed by o for Open. A plain parenthesis would start
  // a group, so each is wrapped in braces: "(1)" is sent as "{(}1{)}".
  EXPECT_EQ(typed, "%fo" + literalDir + "{ENTER}");
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(PinConstraints, ExistingConstraintsAreKept) {
  dir.Write("proj (1)/synth/top/top.pdf", "delays\r\n");
  // Differing contents tell the two files apart: "delays" here after the call would mean the
  // user's edits had been overwritten.
  dir.Write("proj (1)/synth/top/top.mcm", "edited\r\n");

  EditPinConstraints(project, "top");

  EXPECT_EQ(dir.Read("proj (1)/synth/top/top.mcm"), "edited\r\n");
  // Keeping the file skips only the copy; the editor is still started.
  EXPECT_EQ(launcher.starts.size(), 1u);
}

} // namespace
} // namespace kelt
