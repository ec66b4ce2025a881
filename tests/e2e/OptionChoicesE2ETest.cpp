// The options the make tool gets, over both front ends' ways of running it
// without a window: for a fresh project, one that keeps its choices, one
// with an adopted variant and one whose user keeps none, the exploration,
// the implementation run, the update and the window's implementation dialog
// (in this process, after the window's start-up) each write HTR.PRO, in the
// directory the make tool runs in, with the options expected.
#include "ExploreChecks.h"
#include "WindowLogic.h"

#include "explore/Exploration.h"
#include "flow/StepOptions.h"
#include "implement/CORK01M.h"
#include "implement/ImplementationRun.h"
#include "implement/QRVW01M.h"
#include "platform/ProcessLauncher.h"
#include "project/ProjectStatus.h"

#include "tests/support/Environment.h"
#include "tests/support/WaitingUserPort.h"
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace kelt::test {
namespace {

enum class Project { Fresh, Kept, Adopted, KeepingOff };
enum class Action { Explore, RunImplement, Update, WindowDialog };

struct ChoiceCase {
  const char* name;
  Project project;
  Action action;
  std::string htr;       // HTR.PRO where qbuild ran (the last qbuild run)
  bool upToDate = false; // the update finds the adopted implementation done
};

std::string Htr(const char* bufg, int placement, int routing) {
  return std::string(" route_thru_bufg=") + bufg +
         "\r\n route_thru_blks=ok\r\n placer_effort=" +
         std::to_string(placement) +
         "\r\n router_effort=" + std::to_string(routing) + "\r\n";
}

class OptionsE2E : public ExploreFixture {
protected:
  void SetUp() override {
    ExploreFixture::SetUp();
    // The keeping switch of this test's own user.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    m_oldConfig = old ? std::optional<std::string>(old) : std::nullopt;
    std::filesystem::create_directories(dir / "config");
    kelt::test::SetEnvironment("XDG_CONFIG_HOME", (dir / "config").c_str());
    // This process reads the switch where the program (named kelt) does;
    // its settings' directory was found at their first use.
    m_oldName = QCoreApplication::applicationName();
    m_oldPath =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(dir / "config"));
    QCoreApplication::setApplicationName("kelt");
  }
  void TearDown() override {
    windowLogic.reset();
    if (!m_oldName.isEmpty())
      QCoreApplication::setApplicationName(m_oldName);
    if (!m_oldPath.isEmpty())
      QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                         m_oldPath);
    if (m_oldConfig)
      kelt::test::SetEnvironment("XDG_CONFIG_HOME", m_oldConfig->c_str());
    else
      kelt::test::UnsetEnvironment("XDG_CONFIG_HOME");
    ExploreFixture::TearDown();
  }
  void KeepNone() {
    // Where the program's settings live: it names no organization.
    const std::string settings = dir / "config/Unknown Organization";
    std::filesystem::create_directories(settings);
    std::ofstream(settings + "/kelt.conf") << "[flow]\nkeepChoices=false\n";
  }
  // Kept: placement 3, routing 4, unused global buffers off (QF1400 writes
  // route_thru_bufg=never for it).
  void KeepSome() {
    SetIni("kept_Placement", "3");
    SetIni("kept_Routing", "4");
    SetIni("kept_UnusedGlobalBuffers", "0");
  }

  static void Choose(CorvatDialog& d, const ListBox& list,
                     const std::string& text,
                     void (*chosen)(CorvatDialog&, int)) {
    if (!list.Text().empty())
      return;
    const auto at = std::find(list.items.begin(), list.items.end(), text);
    ASSERT_NE(at, list.items.end()) << text;
    chosen(d, static_cast<int>(at - list.items.begin()));
  }

  // The window's start-up on the project (checks, module defaults, its
  // session and the choices it loads), then the implementation dialog's OK
  // with the real launcher, in the project as the window runs it.
  void RunTheWindowsDialog() {
    windowLogic.emplace(user, launcher);
    windowLogic->Start(project);
    if (HasFatalFailure())
      return;
    standins->Set("notepad", "CLOSE_AFTER_SECONDS", "0.5");
    CorvatDialog d = LoadCorvatDialog();
    ASSERT_TRUE(ImplementationLoadSucceeded());
    // The user picks the project's device where the dialog remembers none.
    Choose(d, d.cmbPart, "Q1408", PartChosen);
    Choose(d, d.cmbPackage, "PQ160", PackageChosen);
    Choose(d, d.cmbSpeed, "-5", SpeedChosen);
    ASSERT_TRUE(d.cmdOK.enabled);
    EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::Close);
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
  }

  WaitingUserPort user;
  ProcessLauncher launcher;
  std::optional<WindowLogic> windowLogic;
  std::optional<std::string> m_oldConfig;
  QString m_oldName;
  QString m_oldPath;
};

class OptionChoicesE2E : public OptionsE2E,
                         public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(OptionChoicesE2E, TheMakeToolGetsTheExpectedOptions) {
  // What the make tool is given is what each row follows: the result
  // cache, which would restore a run with the same options, is off.
  kelt::test::SetEnvironment("KELT_CACHE", "off");
  const ChoiceCase& c = GetParam();
  switch (c.project) {
  case Project::Fresh:
    break;
  case Project::Kept:
    KeepSome();
    break;
  case Project::KeepingOff:
    KeepSome();
    KeepNone();
    break;
  case Project::Adopted: {
    KeepSome();
    const Finished explored =
        Run({"--explore", "--placement", "4", "--routing", "1"});
    ASSERT_EQ(explored.status, 0) << explored.err;
    ASSERT_EQ(flow::AdoptVariant(project, "COUNTER.1", 1), "");
    break;
  }
  }
  const std::size_t before = RunsOf(standins->Runs(), "qbuild").size();
  Finished done;
  switch (c.action) {
  case Action::Explore:
    done = Run({"--explore", "--placement", "1", "--routing", "1-2"});
    break;
  case Action::RunImplement:
    done = Run({"--run", "implement"});
    break;
  case Action::Update:
    done = Run({"--update"});
    break;
  case Action::WindowDialog:
    if (!TestDisplay())
      GTEST_SKIP() << "Xvfb is not installed";
    RunTheWindowsDialog();
    if (HasFatalFailure())
      return;
    done.status = 0;
    break;
  }
  ASSERT_EQ(done.status, 0) << done.err;
  const std::vector<StandinRun> qbuilds = RunsOf(standins->Runs(), "qbuild");
  if (c.upToDate) {
    EXPECT_NE(done.err.find("kelt: implement: up to date"), std::string::npos)
        << done.err;
    EXPECT_EQ(qbuilds.size(), before);
    EXPECT_EQ(ReadAll(project + "/HTR.PRO"), c.htr);
    return;
  }
  ASSERT_GT(qbuilds.size(), before) << done.err;
  if (c.action == Action::Explore) {
    // Variant 1 is P1 R1, variant 2 P1 R2, whatever the project keeps.
    EXPECT_EQ(ReadAll(project + "/explore/1/HTR.PRO"), c.htr);
    std::string second = c.htr;
    second.replace(second.find("router_effort=1"), 15, "router_effort=2");
    EXPECT_EQ(ReadAll(project + "/explore/2/HTR.PRO"), second);
    EXPECT_NE(ReadAll(project + "/explore/results.csv").find("P1 R2"),
              std::string::npos);
  } else {
    EXPECT_EQ(qbuilds.back().cwd, project);
    EXPECT_EQ(ReadAll(qbuilds.back().cwd + "/HTR.PRO"), c.htr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OptionChoicesE2E,
    ::testing::Values(ChoiceCase{"FreshExplore", Project::Fresh,
                                 Action::Explore, Htr("ok", 1, 1)},
                      ChoiceCase{"FreshRun", Project::Fresh,
                                 Action::RunImplement, Htr("ok", 2, 2)},
                      ChoiceCase{"FreshUpdate", Project::Fresh, Action::Update,
                                 Htr("ok", 2, 2)},
                      ChoiceCase{"KeptExplore", Project::Kept, Action::Explore,
                                 Htr("never", 1, 1)},
                      ChoiceCase{"KeptRun", Project::Kept, Action::RunImplement,
                                 Htr("never", 3, 4)},
                      ChoiceCase{"KeptUpdate", Project::Kept, Action::Update,
                                 Htr("never", 3, 4)},
                      ChoiceCase{"AdoptedExplore", Project::Adopted,
                                 Action::Explore, Htr("never", 1, 1)},
                      ChoiceCase{"AdoptedRun", Project::Adopted,
                                 Action::RunImplement, Htr("never", 4, 1)},
                      ChoiceCase{"AdoptedUpdate", Project::Adopted,
                                 Action::Update, Htr("never", 4, 1), true},
                      ChoiceCase{"KeepingOffExplore", Project::KeepingOff,
                                 Action::Explore, Htr("ok", 1, 1)},
                      ChoiceCase{"KeepingOffRun", Project::KeepingOff,
                                 Action::RunImplement, Htr("ok", 2, 2)},
                      ChoiceCase{"KeepingOffUpdate", Project::KeepingOff,
                                 Action::Update, Htr("ok", 2, 2)},
                      ChoiceCase{"FreshDialog", Project::Fresh,
                                 Action::WindowDialog, Htr("ok", 2, 2)},
                      ChoiceCase{"KeptDialog", Project::Kept,
                                 Action::WindowDialog, Htr("never", 3, 4)},
                      ChoiceCase{"AdoptedDialog", Project::Adopted,
                                 Action::WindowDialog, Htr("never", 4, 1)},
                      ChoiceCase{"KeepingOffDialog", Project::KeepingOff,
                                 Action::WindowDialog, Htr("ok", 2, 2)}),
    [](const auto& row) { return std::string(row.param.name); });

// Adopt in the window: the program run's options become the variant's, so
// the Flow Status pane compares the adopted run's options with the same
// ones, and the options dialog opens with them.
TEST_F(OptionsE2E, AdoptSetsTheOptionsOfTheProgramRun) {
  const Finished explored =
      Run({"--explore", "--placement", "4", "--routing", "4"});
  ASSERT_EQ(explored.status, 0) << explored.err;
  ProjectStatus(STATUS_PROJECT, project);
  ProjectStatus(STATUS_FAMILY, "QF1400");
  ProjectStatus(STATUS_PART, "Q1408PQ160-5");
  InitImplementationOptions();
  ASSERT_EQ(flow::AdoptVariant(project, "COUNTER.1", 1), "");
  EXPECT_EQ(ImplementationOptions().Placement, 4);
  EXPECT_EQ(ImplementationOptions().Routing, 4);

  flow::RunRecord record;
  ASSERT_TRUE(record.Open(project + "/" + flow::kRunRecordFileName));
  const std::optional<flow::StepFacts> facts =
      record.GoodFacts("COUNTER.1", "implement");
  ASSERT_TRUE(facts.has_value());
  const flow::DesignFiles design{project, "COUNTER.1", "SCHEMATIC", "QF1400"};
  EXPECT_EQ(flow::OptionChange(
                facts->options,
                flow::CurrentOptions(flow::OptionSet::Implementation, design)),
            "");
  ProjectStatus(STATUS_PROJECT, "STATUS_RESET");
  InitImplementationOptions();
}

// A VHDL design settles after one update: the synthesis options it records
// are the ones the next start reads, the device's package none of them.
TEST_F(OptionsE2E, AVhdlDesignIsUpToDateAfterItsUpdate) {
  const Finished update = Run({"--update", "--design", "DECODER.VHD"});
  ASSERT_EQ(update.status, 0) << update.err;
  const Finished dry =
      Run({"--update", "--dry-run", "--design", "DECODER.VHD"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.err.find("kelt: synth: up to date"), std::string::npos)
      << dry.err;
  EXPECT_NE(dry.err.find("kelt: implement: up to date"), std::string::npos)
      << dry.err;
}

} // namespace
} // namespace kelt::test
