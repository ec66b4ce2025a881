// The synthesis run end to end under a private Xvfb: the option dialogs on
// the screen, then Synthesize with the real launcher and the stand-in tools
// through quillon1.bat, Notepad showing the report or the errors as a real
// window, and the pin-to-pin constraints opened by real keystrokes.
#include "core/Launcher.h"
#include "core/LauncherPort.h"
#include "core/StartupHooks.h"
#include "platform/ProcessLauncher.h"
#include "project/ProjectStatus.h"
#include "simulate/SimulatorScript.h"
#include "synth/SYNA01F.h"
#include "synth/SYNO01F.h"
#include "synth/Synthesis.h"
#include "tests/support/InProcessE2E.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace kelt {
namespace {

using test::RunsOf;
using test::StandinRun;

// Synthesize takes no options argument: it works from state kept outside the fixture, reached here
// through SynthesisAdvancedOptions(). SetUp therefore initialises both option sets for each test,
// and a test changes them through the dialogs or directly before the run.
class SynthesisE2E : public test::InProcessE2E {
protected:
  void SetUp() override {
    InProcessE2E::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    project = dir.MakeDir("project dir");
    dir.Write("project dir/top.vhd", "entity top is\r\nend top;\r\n");
    // Notepad has to close by itself, because OrderedRuns expects every journaled run to have
    // ended.
    standins->Set("notepad", "CLOSE_AFTER_SECONDS", "0.5");
    InstallSynthesis();
    InitSynthesisOptions();
    InitSynthesisAdvancedOptions();
    ProjectStatus(STATUS_PROJECT, project);
    ProjectStatus(STATUS_DESIGN_NAME, "top.vhd");
  }
  void TearDown() override {
    InProcessE2E::TearDown();
    // An empty hook replaces whatever was set, so none carries over into the next test.
    SetDesignNameHook({});
  }

  // The tool runs in the order they started, each ended before the next.
  std::vector<std::string> OrderedRuns() {
    std::vector<std::string> lines;
    // Starting from 0 lets the first run pass. After that a start must be strictly later than the
    // previous end, so two tools running side by side fail here.
    long long lastEnd = 0;
    for (const StandinRun& run : standins->Runs()) {
      EXPECT_GT(run.startNs, lastEnd) << run.tool << " overlapped";
      EXPECT_TRUE(run.ended) << run.tool;
      lastEnd = run.endNs;
      // Tool and arguments are joined by single spaces, so "snth" with "-vhdl" and "top" becomes
      // "snth -vhdl top".
      std::string line = run.tool;
      for (const std::string& arg : run.args) {
        line += " " + arg;
      }
      lines.push_back(line);
    }
    return lines;
  }

  std::string project;
};

// Clicks through the dialogs on the screen: SYNO01F, Advanced, a hierarchy
// choice, OK in both.
void ChooseHierarchyInTheDialogs(const char* choice) {
  // Call this before exec(): the zero timer fires only once the dialog's event loop runs, when the
  // dialog is the active modal widget. The pointer is captured, not the text, so pass a string
  // literal.
  QTimer::singleShot(0, [choice] {
    QWidget* options = QApplication::activeModalWidget();
    ASSERT_NE(options, nullptr);
    // Queued before the Advanced button is clicked, because that click returns only when the
    // Advanced dialog has closed. This timer runs inside that dialog's own loop and closes it,
    // after which the outer OK can be clicked.
    QTimer::singleShot(0, [choice] {
      QWidget* advanced = QApplication::activeModalWidget();
      ASSERT_NE(advanced, nullptr);
      EXPECT_EQ(advanced->objectName(), "SYNA01F");
      advanced->findChild<QRadioButton*>(choice)->click();
      advanced->findChild<QPushButton*>("ok_button")->click();
    });
    options->findChild<QPushButton*>("advanced_button")->click();
    options->findChild<QPushButton*>("ok_button")->click();
  });
}

TEST_F(SynthesisE2E, DialogChoicesRunEveryStepAndNotepadShowsTheReport) {
  SYNO01F dialog(nullptr);
  ChooseHierarchyInTheDialogs("hier_postflat");
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  // Only Compile VHDL came with the flatten choice; clear it for the run.
  ASSERT_EQ(SynthesisAdvancedOptions().onlyCompileVhdl, 1);
  // Left at 1, the run would end after the hierarchy step, as the next test shows.
  SynthesisAdvancedOptions().onlyCompileVhdl = 0;

  EXPECT_EQ(Synthesize(project, "top", "QF1400"), 1);

  // The hier_postflat choice appears as the -fla_premap run between compiling and synthesis. No
  // answer is queued for the report question, and the default one opens Notepad.
  EXPECT_EQ(OrderedRuns(),
            (std::vector<std::string>{
                "snth -vhdl top", "snth -fla_premap top",
                "snth -synth -iopad -xtech top", "schgen top -sheet bl",
                "notepad " + dir / "project dir/top.rpt"}));
  const auto notepad = RunsOf(standins->Runs(), "notepad");
  EXPECT_TRUE(notepad[0].ready) << "Notepad showed no window";
  EXPECT_EQ(dir.Read("project dir/synth.ini"),
            "technology QF1400\ncpu_effort high\nredundancy_removal on\n\r\n");
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Synthesis complete.  View report?");
}

TEST_F(SynthesisE2E, OnlyCompileStopsAfterTheHierarchyStep) {
  SYNO01F dialog(nullptr);
  ChooseHierarchyInTheDialogs("hier_prediss");
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);

  EXPECT_EQ(Synthesize(project, "top", "QF1400"), 1);

  // The flag set along with the hierarchy choice is kept here, so neither synthesis nor schgen
  // runs and no Notepad opens, yet the result is still 1.
  EXPECT_EQ(OrderedRuns(), (std::vector<std::string>{"snth -vhdl top",
                                                     "snth -dis_preopt top"}));
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "VHDL compilation complete");
}

TEST_F(SynthesisE2E, FailedSynthesisOffersItsErrorsAndStopsTheImplementation) {
  // Only the snth run given -synth fails; the -vhdl run before it succeeds. Without the dialogs no
  // hierarchy step is listed, and schgen must not follow the failure.
  standins->Set("snth", "FAIL_ON", "synth");

  EXPECT_EQ(Synthesize(project, "top", "QF1400"), 0);

  EXPECT_EQ(OrderedRuns(),
            (std::vector<std::string>{
                "snth -vhdl top", "snth -synth -iopad -xtech top",
                "notepad " + dir / "project dir/synth.err"}));
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Synthesis did not complete.  View errors?");
  EXPECT_EQ(user.boxes[0].title, "");
  EXPECT_NE(dir.Read("project dir/synth.err").find("not mapped"),
            std::string::npos);
}

TEST_F(SynthesisE2E, PinConstraintsOpenInNotepadByKeystrokes) {
  // Answering No keeps the report out of Notepad, so the single Notepad run expected below can
  // only be the one for the constraints.
  user.QueueAnswer(Answer::No);                       // the report question
  ASSERT_EQ(Synthesize(project, "top", "QF1400"), 1); // the compiled .pdf
  // Half a second could close the window before all its keys arrive.
  standins->Set("notepad", "CLOSE_AFTER_SECONDS", "20");

  EditPinConstraints(project, SynthesisAdvancedOptions().entityName);

  const std::string mcm = dir / "project dir/synth/top/top.mcm";
  // In the key notation %f is Alt+F and o picks the menu entry. The path goes through LiteralKeys
  // so that none of its characters is read as a key.
  const std::string keys = "%fo" + LiteralKeys(mcm) + "{ENTER}";
  EXPECT_TRUE(standins->WaitFor([&](const std::vector<StandinRun>& runs) {
    const auto notepad = RunsOf(runs, "notepad");
    return notepad.size() == 1 && notepad[0].KeyText() == keys;
  })) << "Notepad did not receive "
      << keys;
  EXPECT_TRUE(std::filesystem::exists(mcm));
  standins->KillRunning();
}

} // namespace
} // namespace kelt
