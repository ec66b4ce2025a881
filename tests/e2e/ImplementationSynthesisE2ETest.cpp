// Synthesis from the implementation dialog under a private Xvfb: CORK01F's
// Synthesis Options button opens SYNO01F, and OK synthesises a VHDL design
// with the real launcher and the stand-in tools before any vendor tool; a
// failed synthesis keeps the dialog open and starts no vendor tool.
#include "core/FlowHooks.h"
#include "core/LauncherPort.h"
#include "flow/FlowMonitor.h"
#include "flow/StepState.h"
#include "implement/CORK01F.h"
#include "implement/InstallImplementation.h"
#include "platform/ProcessLauncher.h"
#include "project/ProjectStatus.h"
#include "synth/Synthesis.h"
#include "tests/implement/CorvatFixture.h"
#include "tests/support/FindControl.h"
#include "tests/support/InProcessE2E.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/WaitingUserPort.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <filesystem>
#include <memory>
#include <utility>

namespace kelt {
namespace {

using test::Child;
using test::RunsOf;
using test::StandinRun;

// The dialogs run inside the test process and only the tools are separate processes, so a test
// clicks a button and can read the journal, the project's files and the message boxes as soon as
// the click returns. The synthesis hook, the project and the ports are set up in that order, and
// TearDown undoes them.
class ImplementationSynthesisE2E : public test::InProcessE2E {
protected:
  void SetUp() override {
    InProcessE2E::SetUp();
    // The base may have skipped or failed the test, and a return there only leaves the base's
    // SetUp; going on would use members that may never have been made.
    if (IsSkipped() || HasFatalFailure())
      return;
    // The design-name hook is in place before the project sets the design.
    InstallSynthesis();
    project =
        std::make_unique<test::CorvatProject>("QF1400", "TOP.VHD", "VHDL");
    project->Write("TOP.VHD", "entity top is\r\nend top;\r\n");
    standins->Set("notepad", "CLOSE_AFTER_SECONDS", "0.5");
    // Over the project's recording ports.
    UsePorts();
  }
  void TearDown() override {
    // The project's recording ports hand the real ones back first.
    project.reset();
    InProcessE2E::TearDown();
    // The hook is global to the process, so it is emptied here or it would still be in force for
    // the next test.
    SetDesignNameHook({});
  }

  // Joins each run into one line with single blanks, in journal order, such as "schgen TOP -sheet
  // bl". An argument that holds a blank can't be told from two arguments here.
  std::vector<std::string> ToolRuns() const {
    std::vector<std::string> lines;
    for (const StandinRun& run : standins->Runs()) {
      std::string line = run.tool;
      for (const std::string& arg : run.args) {
        line += " " + arg;
      }
      lines.push_back(line);
    }
    return lines;
  }

  std::unique_ptr<test::CorvatProject> project;
};

TEST_F(ImplementationSynthesisE2E, RunSynthesisOnlyWithTheOptionsChosen) {
  CORK01F dialog(nullptr);
  dialog.show();
  bool optionsShown = false;
  // Queued before the click below, because that click returns only once the modal options dialog
  // has closed; the timer fires in the dialog's own event loop. A failed ASSERT here leaves just
  // the lambda, so optionsShown carries the result out to the test.
  QTimer::singleShot(0, [&optionsShown] {
    QWidget* options = QApplication::activeModalWidget();
    ASSERT_NE(options, nullptr);
    optionsShown = options->objectName() == "SYNO01F";
    Child<QCheckBox>(options, "del_check")->click();
    Child<QPushButton>(options, "ok_button")->click();
  });
  Child<QPushButton>(&dialog, "cmdSynOptions")->click();
  ASSERT_TRUE(optionsShown);
  Child<QCheckBox>(&dialog, "cbxRunSynthesisOnly")->click();
  Child<QPushButton>(&dialog, "cmdOK")->click();

  // The entity followed the design name TOP.VHD; the tools found the
  // lower-case files in any case.
  EXPECT_EQ(ToolRuns(), (std::vector<std::string>{
                            "snth -vhdl top", "snth -synth -iopad -xtech TOP",
                            "schgen TOP -sheet bl",
                            "notepad " + project->dir / "project/TOP.rpt"}));
  // Compared byte for byte: the settings end in a bare LF, while the closing empty line is CR LF.
  EXPECT_EQ(project->Read("synth.ini"),
            "technology QF1400\ncpu_effort high\nmax_delay  50\n"
            "redundancy_removal on\n\r\n");
  EXPECT_TRUE(dialog.isVisible()) << "Run Synthesis Only keeps it open";
  // No answer was queued for this box, and the report was opened in notepad, as the last run above
  // shows. The other two tests queue No.
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Synthesis complete.  View report?");
  dialog.reject();
}

// Chooses the device in the dialog's lists, as the user would.
void ChooseDevice(QWidget* dialog) {
  // Part, package and speed are chosen in that order, each signalled before the next list is
  // searched, so a list that depends on an earlier choice is up to date by then.
  for (const auto& [list, text] :
       {std::pair{"cmbPart", "Q1408"}, std::pair{"cmbPackage", "PQ160"},
        std::pair{"cmbSpeed", "-5"}}) {
    auto* box = Child<QComboBox>(dialog, list);
    const int index = box->findText(QString::fromLatin1(text));
    // findText gives -1 for a missing entry. The ASSERT ends this function only; the caller goes
    // on and presses OK.
    ASSERT_GE(index, 0) << list << " has no " << text;
    box->setCurrentIndex(index);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
    // emitted by hand for slots connected to it.
    emit box->activated(index);
  }
}

TEST_F(ImplementationSynthesisE2E, SynthesisedNetlistGoesToTheVendorTool) {
  user.QueueAnswer(Answer::No); // the synthesis report
  CORK01F dialog(nullptr);
  dialog.show();
  ChooseDevice(&dialog);
  Child<QPushButton>(&dialog, "cmdOK")->click();

  const std::vector<std::string> runs = ToolRuns();
  // Guards the begin() + 4 below. Only the first four runs are compared, so tools started after
  // qbuild don't matter here. The chosen Q1408, PQ160 and -5 arrive joined as Q1408PQ160-5.
  ASSERT_GE(runs.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(runs.begin(), runs.begin() + 4),
            (std::vector<std::string>{
                "snth -vhdl top", "snth -synth -iopad -xtech TOP",
                "schgen TOP -sheet bl", "qbuild -p Q1408PQ160-5 TOP TOP.bit"}));
  EXPECT_TRUE(project->Has("wir/TOP.1"));
}

TEST_F(ImplementationSynthesisE2E, FailedSynthesisStartsNoVendorTool) {
  // The -vhdl run of snth still succeeds and the -synth run fails, so the journal must end there,
  // with neither schgen nor qbuild.
  standins->Set("snth", "FAIL_ON", "synth");
  user.QueueAnswer(Answer::No);
  CORK01F dialog(nullptr);
  dialog.show();
  ChooseDevice(&dialog);
  Child<QPushButton>(&dialog, "cmdOK")->click();

  EXPECT_EQ(ToolRuns(),
            (std::vector<std::string>{"snth -vhdl top",
                                      "snth -synth -iopad -xtech TOP"}));
  ASSERT_FALSE(user.boxes.empty());
  EXPECT_EQ(user.boxes[0].text, "Synthesis did not complete.  View errors?");
  EXPECT_TRUE(dialog.isVisible());
  dialog.reject();
}

// Tools, Implementation... in the window: whatever the tools did, the
// message line, the run record the pane reads and the badge's state say the
// same of the step as the dialog's own verdict.
struct WindowEndRow {
  const char* name;
  // One entry per setting, so a tool that needs two of them appears twice, as snth does with FAIL
  // and EXIT_STATUS.
  std::vector<std::pair<const char*, std::pair<const char*, const char*>>>
      settings; // tool, setting, value
  // The one expected verdict, held against the message line, the run record and the badge alike.
  bool failed;
  const char* reason; // the start of the message line's reason
};

void PrintTo(const WindowEndRow& row, std::ostream* os) {
  *os << row.name;
}

class ImplementationEndLinesE2E
    : public ImplementationSynthesisE2E,
      public ::testing::WithParamInterface<WindowEndRow> {
protected:
  void SetUp() override {
    ImplementationSynthesisE2E::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    InstallImplementation();
    flow::InstallFlow();
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that returned early, so the flow is removed only if there
    // is a launcher. This comes before the base's TearDown, while the project and its ports still
    // exist.
    if (launcher)
      flow::RemoveFlow();
    SetFlowHook(FlowAction::ImplementationDialog, {});
    SetFlowHook(FlowAction::DownloadDialog, {});
    ImplementationSynthesisE2E::TearDown();
  }
};

// Chooses the device, presses OK and, should the dialog stay open (a failed
// synthesis keeps it), Cancel: as a designer would.
class OkThenCancel final : public QObject {
public:
  // A filter on the application sees the events of every object in it, which is how a dialog
  // created inside the hook is reached without a pointer to it.
  OkThenCancel() { qApp->installEventFilter(this); }
  ~OkThenCancel() override { qApp->removeEventFilter(this); }
  OkThenCancel(const OkThenCancel&) = delete;
  OkThenCancel& operator=(const OkThenCancel&) = delete;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == "CORK01F") {
      auto* dialog = static_cast<QWidget*>(watched);
      // The Show event arrives while the dialog is still being shown, so the clicks wait for the
      // next turn of the event loop. With the dialog as context, the call is dropped if the dialog
      // is destroyed first.
      QTimer::singleShot(0, dialog, [dialog] {
        ChooseDevice(dialog);
        Child<QPushButton>(dialog, "cmdOK")->click();
        // The tools have finished when the OK click returns, so a dialog still visible here is one
        // that stayed open, and nothing else would close it.
        if (dialog->isVisible())
          Child<QPushButton>(dialog, "cmdCancel")->click();
      });
    }
    return QObject::eventFilter(watched, event);
  }
};

TEST_P(ImplementationEndLinesE2E, MessageLineRecordAndBadgeAgree) {
  const WindowEndRow& row = GetParam();
  for (const auto& [tool, setting] : row.settings)
    standins->Set(tool, setting.first, setting.second);
  {
    // Must exist before the hook runs, to catch the dialog's Show event; the block ends its filter
    // before the checks.
    const OkThenCancel designer;
    RunFlowHook(FlowAction::ImplementationDialog);
  }
  const std::string said = user.MessageLine();
  const std::string opening = std::string("Implementation ") +
                              (row.failed ? "failed: " : "done: ") + row.reason;
  // rfind from position 0 matches only at the start, so this is a prefix test: "Implementation
  // failed: TOP.gnl was not found" may be followed by more text.
  EXPECT_EQ(said.rfind(opening, 0), 0u) << said;

  flow::RunRecord& record = flow::Monitor()->Record();
  // Stands in for the time formatting, so that no text depends on the clock.
  const auto time = [](RunClock::time_point) { return std::string("T"); };
  const std::optional<flow::SessionOutcome> outcome = flow::JudgeSession(
      record.LastSession("TOP.VHD", ChartStep::Implementation), time);
  ASSERT_TRUE(outcome.has_value()) << "no run recorded";
  EXPECT_EQ(outcome->failed, row.failed) << outcome->failure;
  // Filled by hand with the name, type and family the fixture gave the project, so the badge is
  // derived from the same files and record as the run.
  flow::DesignFiles design;
  design.projectDirectory = project->Project();
  design.designName = "TOP.VHD";
  design.designType = "VHDL";
  design.family = "QF1400";
  const flow::StepStatus badge = flow::DeriveStepStatus(
      ChartStep::Implementation, flow::GatherInputs(design, record), time);
  // Both sides are booleans: a row that should succeed accepts every state except Failed.
  EXPECT_EQ(badge.state == flow::StepState::Failed, row.failed) << badge.reason;
}

// The failing rows cover both ways to fail: a tool that exits with 0 but leaves no output, where
// the missing file decides, and one that exits with 3, where the status does.
INSTANTIATE_TEST_SUITE_P(
    Tools, ImplementationEndLinesE2E,
    ::testing::Values(WindowEndRow{"Clean", {}, false, "TOP.bit"},
                      WindowEndRow{"SynthesisMakesNothingExitZero",
                                   {{"snth", {"FAIL", "1"}},
                                    {"snth", {"EXIT_STATUS", "0"}}},
                                   true,
                                   "TOP.gnl was not found"},
                      WindowEndRow{"VendorToolMakesNothingExitZero",
                                   {{"qbuild", {"FAIL", "1"}},
                                    {"qbuild", {"EXIT_STATUS", "0"}}},
                                   true,
                                   "TOP.bit was not found"},
                      WindowEndRow{"VendorToolExitsThreeOverACleanReport",
                                   {{"qbuild", {"EXIT_STATUS", "3"}}},
                                   true,
                                   "qbuild ended with exit status 3"}),
    [](const ::testing::TestParamInfo<WindowEndRow>& row) {
      return std::string(row.param.name);
    });

} // namespace
} // namespace kelt
